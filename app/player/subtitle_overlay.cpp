/*
 * Follows the player's subtitle text and settles who draws it: for a selected track whose codec is
 * in playerDrawnCodecs the player's own drawing is switched on, otherwise it is switched off and
 * the text is left to the overlay. start() takes the current text, subscribes and syncs once;
 * later track signals run the same sync. close() ends the subscriptions for good, and start() does
 * nothing after it.
 */
#include "app/player/subtitle_overlay.h"

#include "app/async/detach.h"
#include "app/platform/abstract_media_player.h"
#include "app/platform/mpv_names.h"
#include "app/player/player_requests.h"
#include "app/player/subtitle_names.h"

#include <algorithm>
#include <iterator>

SubtitleOverlay::SubtitleOverlay(AbstractMediaPlayer& player, QObject* parent)
    : QObject(parent), m_player(player), m_style(SubtitleStyle::fromPrefs()) {}

SubtitleOverlay::~SubtitleOverlay() {
    close();
}

void SubtitleOverlay::start() {
    if (m_closed || !m_subscriptions.empty()) {
        return;
    }
    // Read here because the signal reports only later changes.
    m_text = m_player.state().subtitleText;
    m_subscriptions.push_back(connect(&m_player, &AbstractMediaPlayer::subtitleTextChanged, this,
                                      [this](const QString& text) {
                                          if (text != m_text) {
                                              m_text = text;
                                              // The text is stored even while the player draws, so
                                              // it is up to date when drawing comes back to the
                                              // overlay.
                                              if (!drawnByPlayer()) {
                                                  Q_EMIT textChanged();
                                              }
                                          }
                                      }));
    m_subscriptions.push_back(connect(&m_player, &AbstractMediaPlayer::tracksChanged, this,
                                      &SubtitleOverlay::syncPlayerDrawing));
    m_subscriptions.push_back(connect(&m_player, &AbstractMediaPlayer::selectedTracksChanged, this,
                                      &SubtitleOverlay::syncPlayerDrawing));
    syncPlayerDrawing();
    Q_EMIT textChanged();
}

void SubtitleOverlay::close() {
    m_closed = true;
    // The list is emptied after disconnecting, so the destructor can call close() again.
    for (const QMetaObject::Connection& subscription : m_subscriptions) {
        disconnect(subscription);
    }
    m_subscriptions.clear();
}

void SubtitleOverlay::restyle() {
    const SubtitleStyle style = SubtitleStyle::fromPrefs();
    if (style != m_style) {
        m_style = style;
        Q_EMIT styleChanged();
    }
}

bool SubtitleOverlay::playerDrawnSelected(const MediaTracks& tracks,
                                          const SelectedTracks& selected) {
    for (const MediaTrack& track : tracks.subtitle) {
        // Pseudo entries are passed over, so with no real track selected the answer is false and
        // the player's drawing stays off.
        if (track.id != selected.subtitle || track.isPseudo()) {
            continue;
        }
        return std::any_of(
            std::begin(subtitle_names::playerDrawnCodecs),
            std::end(subtitle_names::playerDrawnCodecs),
            [&track](const char* codec) { return track.codec == QLatin1String(codec); });
    }
    return false;
}

void SubtitleOverlay::syncPlayerDrawing() {
    const MediaPlayerState& state = m_player.state();
    const bool byPlayer = playerDrawnSelected(state.tracks, state.track);
    if (m_drawnByPlayer == byPlayer) {
        return;
    }
    // Taken before the flag changes and compared after it, so textChanged goes out only when the
    // switch alters what shown() answers.
    const bool textShown = shown();
    m_drawnByPlayer = byPlayer;
    if (shown() != textShown) {
        Q_EMIT textChanged();
    }
    // The player draws only the tracks the overlay leaves to it; with both drawing, text would
    // appear twice.
    const char* value = byPlayer ? mpv_names::value::yes : mpv_names::value::no;
    async::detach(player_requests::mpvSet(m_player,
                                          QString::fromLatin1(mpv_names::property::subVisibility),
                                          QString::fromLatin1(value)),
                  QStringLiteral("subtitle drawing"));
}
