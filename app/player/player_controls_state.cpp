/*
 * Mirrors the shared player's state for the controls and turns their input into player commands.
 * Reports update the copies and raise one of two signals, a frequent one for time and one for the
 * rest; while the controls are hidden, both are held back and sent at most once when they show
 * again. A scrub value, while set, takes the place of the position in what is displayed. Commands
 * are sent without waiting, and the player's reports bring their outcome back.
 */
#include "app/player/player_controls_state.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/platform/mpv_names.h"
#include "app/player/format_playback_time.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using std::chrono::milliseconds;

namespace {
constexpr double kRates[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0};

// Scrub values are fractional milliseconds; this rounds to the nearest instead of cutting off, so
// 1499.6 becomes 1500.
milliseconds roundedMs(double valueMs) {
    return milliseconds(std::llround(valueMs));
}
} // namespace

PlayerControlsState::PlayerControlsState(AbstractMediaPlayer& player,
                                         SeekPreviewController* previews, QObject* parent)
    : QObject(parent), m_player(player), m_previews(previews) {
    // The signals report only changes, so the values already reached have to be copied here first.
    const MediaPlayerState& state = m_player.state();
    m_playing = state.playing;
    m_position = state.position;
    m_duration = state.duration;
    m_buffer = state.buffer;
    m_volume = state.volume;
    // The last volume above zero is what toggleMute returns to, so a player found muted must not
    // overwrite it.
    if (m_volume > 0) {
        m_lastVolume = m_volume;
    }
    m_rate = state.rate;
    m_tracks = state.tracks;
    m_track = state.track;

    async::detach(mpvSet(QStringLiteral("0")), QStringLiteral("controls sub-delay"));

    m_subscriptions.push_back(
        connect(&m_player, &AbstractMediaPlayer::playingChanged, this, [this](bool playing) {
            m_playing = playing;
            notifyChanged();
        }));
    m_subscriptions.push_back(connect(&m_player, &AbstractMediaPlayer::positionChanged, this,
                                      &PlayerControlsState::onPosition));
    m_subscriptions.push_back(
        connect(&m_player, &AbstractMediaPlayer::durationChanged, this, [this](milliseconds d) {
            m_duration = d;
            notifyTime();
        }));
    m_subscriptions.push_back(
        connect(&m_player, &AbstractMediaPlayer::bufferChanged, this, [this](milliseconds b) {
            m_buffer = b;
            notifyTime();
        }));
    m_subscriptions.push_back(
        connect(&m_player, &AbstractMediaPlayer::volumeChanged, this, [this](double volume) {
            m_volume = volume;
            if (volume > 0) {
                m_lastVolume = volume;
            }
            notifyChanged();
        }));
    m_subscriptions.push_back(
        connect(&m_player, &AbstractMediaPlayer::rateChanged, this, [this](double rate) {
            m_rate = rate;
            notifyChanged();
        }));
    m_subscriptions.push_back(connect(&m_player, &AbstractMediaPlayer::tracksChanged, this,
                                      [this](const MediaTracks& tracks) {
                                          m_tracks = tracks;
                                          notifyChanged();
                                      }));
    m_subscriptions.push_back(connect(&m_player, &AbstractMediaPlayer::selectedTracksChanged, this,
                                      [this](const SelectedTracks& track) {
                                          m_track = track;
                                          notifyChanged();
                                      }));
}

// The handlers use this class's members. QObject's own destructor would drop the connections only
// after those members are gone, so they are cut here first.
PlayerControlsState::~PlayerControlsState() {
    for (const QMetaObject::Connection& subscription : m_subscriptions) {
        disconnect(subscription);
    }
}

void PlayerControlsState::onPosition(milliseconds position) {
    // During a scrub the reported position is not stored, so the display stays with the handle.
    // The loop check below still sees every report.
    if (!m_scrubMs) {
        m_position = position;
        notifyTime();
    }
    // With A at 10000 and B at 20000, a report of 20010 sends a seek to 10000; one of 20050 that
    // arrives before the seek completes is ignored.
    if (m_loopA && m_loopB && position >= *m_loopB && !m_loopSeekPending) {
        // One seek back at a time: the reports that arrive before it lands would each send
        // another.
        m_loopSeekPending = true;
        async::detach(loopBack(*m_loopA), QStringLiteral("A-B loop seek"));
    }
}

QCoro::Task<void> PlayerControlsState::loopBack(milliseconds target) {
    // The seek may complete after this object is gone. The token tells so without touching a
    // member, and only then is the pending flag cleared, after a failed seek as well as a good
    // one.
    const async::AliveToken alive = m_alive.token();
    try {
        co_await m_player.seek(target);
    } catch (const std::exception&) {
        // The next report at or after B tries again.
    }
    if (alive.alive()) {
        m_loopSeekPending = false;
    }
}

void PlayerControlsState::notifyChanged() {
    if (m_shown) {
        Q_EMIT changed();
    } else {
        m_changedHeld = true;
    }
}

void PlayerControlsState::notifyTime() {
    if (m_shown) {
        Q_EMIT timeChanged();
    } else {
        m_timeHeld = true;
    }
}

void PlayerControlsState::setShown(bool shown) {
    if (m_shown == shown) {
        return;
    }
    m_shown = shown;
    if (shown) {
        // Each flag is cleared before its signal goes out, so a listener that hides the controls
        // again can have new changes held without losing them.
        if (std::exchange(m_changedHeld, false)) {
            Q_EMIT changed();
        }
        if (std::exchange(m_timeHeld, false)) {
            Q_EMIT timeChanged();
        }
    }
}

bool PlayerControlsState::showSubtitlesButton() const {
    // Pseudo tracks do not count: a list with nothing else in it offers no embedded subtitles to
    // choose.
    const bool embedded = std::any_of(m_tracks.subtitle.cbegin(), m_tracks.subtitle.cend(),
                                      [](const MediaTrack& t) { return !t.isPseudo(); });
    return m_hasSubtitleFiles || embedded || m_canAddSubtitles;
}

bool PlayerControlsState::hasAudioChoice() const {
    return std::any_of(m_tracks.audio.cbegin(), m_tracks.audio.cend(),
                       [](const MediaTrack& t) { return !t.isPseudo(); });
}

QString PlayerControlsState::loopTooltip() const {
    const AppStrings& strings = AppStrings::current();
    if (m_loopB) {
        return strings.abRepeatOn();
    }
    return m_loopA ? strings.abSetPointB() : strings.abRepeat();
}

// An unknown duration counts as 1 ms, so the fractions below never divide by zero.
double PlayerControlsState::total() const {
    return m_duration.count() > 0 ? static_cast<double>(m_duration.count()) : 1.0;
}

double PlayerControlsState::current() const {
    // The scrub value wins over the reported position. The clamp keeps a slider within its range
    // even when the position runs past the duration.
    const double value = m_scrubMs ? *m_scrubMs : static_cast<double>(m_position.count());
    return std::clamp(value, 0.0, total());
}

double PlayerControlsState::bufferedFraction() const {
    const double t = total();
    return std::clamp(static_cast<double>(m_buffer.count()), 0.0, t) / t;
}

double PlayerControlsState::fractionOf(const std::optional<milliseconds>& point) const {
    // An unset point gives 0, the same as a point at the very start, so the result alone does not
    // tell whether a point is set.
    if (!point) {
        return 0;
    }
    return std::clamp(static_cast<double>(point->count()) / total(), 0.0, 1.0);
}

QString PlayerControlsState::timeText() const {
    const milliseconds shown = m_scrubMs ? roundedMs(*m_scrubMs) : m_position;
    return formatPlaybackTime(shown) + QStringLiteral(" / ") + formatPlaybackTime(m_duration);
}

double PlayerControlsState::scrubFraction() const {
    return m_scrubMs ? std::clamp(*m_scrubMs / total(), 0.0, 1.0) : 0.0;
}

QString PlayerControlsState::scrubLabel() const {
    return m_scrubMs ? formatPlaybackTime(roundedMs(*m_scrubMs)) : QString();
}

// Centres the preview over the handle, whose track is shorter than the width by an inset at each
// end. At fraction 0.5 the centre is at half the width; near the ends the clamp holds the preview
// inside. The inner max keeps the clamp's bounds in order when the width is smaller than the
// preview.
double PlayerControlsState::previewLeft(double width) const {
    const double left =
        kSliderInset + (width - 2 * kSliderInset) * scrubFraction() - kPreviewWidth / 2.0;
    return std::clamp(left, 0.0, std::max(0.0, width - kPreviewWidth));
}

double PlayerControlsState::markerLeft(double fraction, double width) const {
    return kSliderInset + (width - 2 * kSliderInset) * std::clamp(fraction, 0.0, 1.0) - 1;
}

void PlayerControlsState::setSeekSeconds(int seconds) {
    if (m_seekSeconds != seconds) {
        m_seekSeconds = seconds;
        Q_EMIT inputsChanged();
    }
}

QString PlayerControlsState::rewindTooltip() const {
    return AppStrings::current().rewindSeconds(m_seekSeconds);
}

QString PlayerControlsState::forwardTooltip() const {
    return AppStrings::current().forwardSeconds(m_seekSeconds);
}

int PlayerControlsState::stepSymbolNumber() const {
    // Zero stands for a step without a numbered symbol: 10 gives 10, 15 gives 0.
    return m_seekSeconds == 5 || m_seekSeconds == 10 || m_seekSeconds == 30 ? m_seekSeconds : 0;
}

QVariantList PlayerControlsState::rates() const {
    QVariantList list;
    for (const double rate : kRates) {
        list.append(rate);
    }
    return list;
}

void PlayerControlsState::setSubtitleSources(bool hasSubtitleFiles, bool canAddSubtitles) {
    if (m_hasSubtitleFiles == hasSubtitleFiles && m_canAddSubtitles == canAddSubtitles) {
        return;
    }
    m_hasSubtitleFiles = hasSubtitleFiles;
    m_canAddSubtitles = canAddSubtitles;
    notifyChanged();
}

// Steps from the last known position. At 95 s of 100 s, a step of +10 s aims at 105 s, is cut to
// 100 s and goes out as an absolute seek. With an unknown duration of 0 there is no end to cut at.
void PlayerControlsState::seekBy(milliseconds delta) {
    milliseconds target = m_position + delta;
    if (target < milliseconds{0}) {
        target = milliseconds{0};
    }
    // A step that reaches the end goes exactly to the end: libmpv refuses a keyframe seek
    // whose target lies past the last keyframe.
    const bool toEnd = m_duration > milliseconds{0} && target >= m_duration;
    if (toEnd) {
        target = m_duration;
    }
    MpvBackend* mpv = m_player.mpv();
    // The relative keyframe command is used only with an mpv backend, before playback has
    // completed and for a target short of the end. All other steps are absolute seeks.
    if (m_player.state().completed || mpv == nullptr || toEnd) {
        async::detach(m_player.seek(target), QStringLiteral("controls seek"));
    } else {
        // The backend and arguments are parameters, not captures: the coroutine's frame keeps
        // parameters, while the lambda object is gone once this statement ends.
        async::detach(
            [](MpvBackend* backend, QStringList args) -> QCoro::Task<void> {
                try {
                    co_await backend->command(args);
                } catch (const std::exception&) {
                    // The next position report shows where the player really is.
                }
            }(mpv, {QString::fromLatin1(mpv_names::command::seek), relativeSeekText(delta),
                    QString::fromLatin1(mpv_names::command::relativeKeyframes)}),
            QStringLiteral("controls relative seek"));
    }
    // The position moves ahead of the player's report, so quick steps add up: two of +10 s from 20
    // s give 30 and then 40. During a scrub the handle keeps the display.
    if (!m_scrubMs) {
        m_position = target;
        notifyTime();
    }
}

void PlayerControlsState::playPause() {
    async::detach(m_player.playOrPause(), QStringLiteral("controls play/pause"));
}

void PlayerControlsState::toggleMute() {
    // The player's volume report updates m_volume afterwards. A report of 0 leaves m_lastVolume as
    // it was, so the next toggle restores it.
    const double volume = m_volume > 0 ? 0.0 : m_lastVolume;
    async::detach(m_player.setVolume(volume), QStringLiteral("controls mute"));
}

// The steps are: set A, set B, clear both. With A at 30 s, a press at 45 s sets B there, but one
// at 20 s moves A to 20 instead. B is therefore later than A whenever it is set, and the loop
// never has zero or negative length.
void PlayerControlsState::cycleLoop() {
    if (m_loopB) {
        m_loopA.reset();
        m_loopB.reset();
    } else if (m_loopA) {
        if (m_position > *m_loopA) {
            m_loopB = m_position;
        } else {
            m_loopA = m_position;
        }
    } else {
        m_loopA = m_position;
    }
    notifyTime();
}

void PlayerControlsState::setRate(double rate) {
    async::detach(m_player.setRate(rate), QStringLiteral("controls rate"));
}

// Moves only the display and asks for a preview picture; the player itself is not moved until
// endScrub.
void PlayerControlsState::scrubTo(double valueMs) {
    m_scrubMs = valueMs;
    notifyTime();
    if (m_previews) {
        m_previews->request(roundedMs(valueMs));
    }
}

void PlayerControlsState::endScrub(double valueMs) {
    async::detach(m_player.seek(roundedMs(valueMs)), QStringLiteral("controls scrub seek"));
    // Ends the override, so position reports are stored and shown again.
    m_scrubMs.reset();
    notifyTime();
}

// Loop points and subtitle delay belong to the media they were set for. The delay has to be
// cleared in the player as well as here, since the player holds its own value.
void PlayerControlsState::resetForNewMedia() {
    async::detach(mpvSet(QStringLiteral("0")), QStringLiteral("controls sub-delay"));
    m_loopA.reset();
    m_loopB.reset();
    m_subDelay = 0;
    notifyTime();
}

void PlayerControlsState::openSubtitleSheet() {
    Q_EMIT subtitleSheetRequested();
}

void PlayerControlsState::openAudioTrackSheet() {
    Q_EMIT audioTrackSheetRequested();
}

void PlayerControlsState::adjustSubDelay(double step) {
    // The sum is kept as a double and rounded only in the text sent: three steps of 0.1 add up to
    // slightly more than 0.3 but go out as "0.30".
    m_subDelay += step;
    async::detach(mpvSet(QString::number(m_subDelay, 'f', 2)),
                  QStringLiteral("controls sub-delay"));
    notifyChanged();
}

QCoro::Task<void> PlayerControlsState::mpvSet(QString value) {
    MpvBackend* mpv = m_player.mpv();
    // A player without an mpv backend has no such property, so the call completes without doing
    // anything.
    if (mpv == nullptr) {
        co_return;
    }
    try {
        co_await mpv->setPropertyText(QString::fromLatin1(mpv_names::property::subDelay), value);
    } catch (const std::exception&) {
        // A player that refuses the delay keeps its own; nothing to show.
    }
}

// Uses the shortest text that reads back as the same number and adds a decimal to whole rates: 1
// becomes "1.0x", 0.25 becomes "0.25x". Text with an exponent gets no added decimal, which would
// make it malformed.
QString PlayerControlsState::formatRate(double rate) {
    QString text = QString::number(rate, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text + QLatin1Char('x');
}

QString PlayerControlsState::relativeSeekText(milliseconds delta) {
    const qint64 ms = delta.count();
    // The sign is written apart from the digits because whole seconds can lose it: -500 ms divides
    // to 0 s, yet must read "-0.500". The milliseconds are padded to three digits, so 10050 gives
    // "10.050" and not "10.50".
    const qint64 magnitude = ms < 0 ? -ms : ms;
    return (ms < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 1000) +
           QLatin1Char('.') + QStringLiteral("%1").arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
}
