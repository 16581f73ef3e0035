/*
 * Builds the rows of the subtitle and audio-track sheets and applies the subtitle sheet's
 * settings. The entries are worked out once in the constructors and reach QML as lists of maps.
 * The style rows have no copy of their own: getters read PlayerPrefs directly, and setters write
 * there and then go through styleChanged, which redraws, saves and tells the owner. The subtitle
 * delay goes through the controls instead. After detach the setters do nothing, while the getters
 * still answer.
 */
#include "app/player/track_sheet_models.h"

#include "app/l10n/app_strings.h"
#include "app/platform/abstract_media_player.h"
#include "app/player/player_controls_state.h"
#include "app/player/player_prefs.h"
#include "app/player/player_requests.h"
#include "app/player/subtitle_names.h"
#include "app/player/subtitle_style.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

namespace {

QVariantList toValue(const QList<TrackSheetEntry>& entries) {
    QVariantList list;
    for (const TrackSheetEntry& entry : entries) {
        list.append(QVariantMap{{QStringLiteral("value"), entry.value},
                                {QStringLiteral("label"), entry.label},
                                {QStringLiteral("marked"), entry.marked}});
    }
    return list;
}

QString trackLabel(const MediaTrack& track, const QString& prefix) {
    if (!track.title.isEmpty()) {
        return track.title;
    }
    if (!track.language.isEmpty()) {
        return track.language;
    }
    return prefix + track.id;
}

// The prefix tells a file's value from a track's id, since both share the one value field of an
// entry.
QString fileValue(const QString& path) {
    return QString::fromLatin1(subtitle_names::fileValuePrefix) + path;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Subtitle sheet

const QList<double>& SubtitleSheetModel::fontSizes() {
    static const QList<double> sizes{20, 24, 32, 40, 52};
    return sizes;
}

SubtitleSheetModel::SubtitleSheetModel(PlayerControlsState& controls, const QStringList& files,
                                       const std::optional<QString>& chosenFile, bool canAdd,
                                       std::function<void()> onStyleChanged, QObject* parent)
    : QObject(parent), m_controls(&controls), m_onStyleChanged(std::move(onStyleChanged)),
      m_canAdd(canAdd) {
    const AppStrings& strings = AppStrings::current();
    const SelectedTracks& selected = controls.selectedTracks();
    // Worked out before the rows exist, then compared with each row's value below. If the selected
    // track has no row, as with a pseudo track, no row is marked.
    m_marked = markedValueFor(files, chosenFile, selected);
    m_entries.append(
        TrackSheetEntry{QString::fromLatin1(subtitle_names::offValue), strings.subtitlesOff()});
    for (const QString& path : files) {
        m_entries.append(TrackSheetEntry{fileValue(path), QFileInfo(path).fileName()});
    }
    m_entries.append(trackEntries(controls.tracks(), files));
    for (TrackSheetEntry& entry : m_entries) {
        entry.marked = entry.value == m_marked;
    }
    // Read once: the sync and style rows don't appear or vanish if the subtitle changes while the
    // sheet is open.
    m_rowsShown = controls.subtitleActive();
}

QVariantList SubtitleSheetModel::entriesValue() const {
    return toValue(m_entries);
}

// This action and the find action aren't in m_entries; QML reads their values from these
// properties.
QString SubtitleSheetModel::pickValue() const {
    return QString::fromLatin1(subtitle_names::pickAction);
}

QString SubtitleSheetModel::findValue() const {
    return QString::fromLatin1(subtitle_names::findAction);
}

QString SubtitleSheetModel::markedValueFor(const QStringList& files,
                                           const std::optional<QString>& chosen,
                                           const SelectedTracks& selected) {
    // The chosen file wins over the selected track's id, because trackEntries leaves out the track
    // that stands for a listed file, and its id would then match no row. The path must equal a
    // listed one exactly; it isn't cleaned here.
    if (chosen && files.contains(*chosen)) {
        return fileValue(*chosen);
    }
    return selected.subtitle;
}

QList<TrackSheetEntry> SubtitleSheetModel::trackEntries(const MediaTracks& tracks,
                                                        const QStringList& files) {
    const AppStrings& strings = AppStrings::current();
    QStringList listed;
    for (const QString& path : files) {
        // Both sides are cleaned before comparing, so "/v/./a.srt" and "/v/a.srt" count as the
        // same file and it isn't listed twice.
        listed.append(QDir::cleanPath(path));
    }
    QList<TrackSheetEntry> entries;
    for (const MediaTrack& track : tracks.subtitle) {
        if (track.isPseudo()) {
            continue;
        }
        // libmpv lists a file it was given as a track of its own: the file's entry stands for it.
        if (track.isExternal && listed.contains(QDir::cleanPath(track.externalFilename))) {
            continue;
        }
        entries.append(TrackSheetEntry{track.id, trackLabel(track, strings.subtitleTrackPrefix())});
    }
    return entries;
}

QString SubtitleSheetModel::syncText() const {
    // QML may still read the text after detach() has cleared the pointer; it then shows a delay of
    // 0.0.
    const double delay = m_controls != nullptr ? m_controls->subDelay() : 0.0;
    return AppStrings::current().subtitleSync(QString::number(delay, 'f', 1));
}

QString SubtitleSheetModel::fontSizeText() const {
    return QString::number(PlayerPrefs::subSize, 'f', 0);
}

QColor SubtitleSheetModel::color() const {
    return SubtitleStyle::colorFor(PlayerPrefs::subColor);
}

QString SubtitleSheetModel::positionText() const {
    const AppStrings& strings = AppStrings::current();
    // The case numbers must stay in step with SubtitleStyle::bottomMarginFor, where 1 gives 96, 2
    // gives 200 and the rest 24.
    switch (PlayerPrefs::subPos) {
    case 1:
        return strings.subtitlePositionRaised();
    case 2:
        return strings.subtitlePositionHigh();
    default:
        return strings.subtitlePositionLow();
    }
}

bool SubtitleSheetModel::background() const {
    return PlayerPrefs::subBg;
}

bool SubtitleSheetModel::outline() const {
    return PlayerPrefs::subOutline;
}

bool SubtitleSheetModel::bold() const {
    return PlayerPrefs::subBold;
}

// Not a style change: nothing is saved here and the style callback doesn't run. The signal makes
// QML read syncText again.
void SubtitleSheetModel::adjustSubDelay(double step) {
    if (m_controls == nullptr) {
        return;
    }
    m_controls->adjustSubDelay(step);
    Q_EMIT changed();
}

void SubtitleSheetModel::nextFontSize() {
    if (m_controls == nullptr) {
        return;
    }
    // Steps through the list and wraps: 24 gives 32, and 52 gives 20. A stored size that isn't in
    // the list, such as 30, starts again at 20.
    PlayerPrefs::subSize = nextIn(fontSizes(), PlayerPrefs::subSize);
    styleChanged();
}

void SubtitleSheetModel::nextColor() {
    if (m_controls == nullptr) {
        return;
    }
    // Cycles 0, 1, 2 and back to 0, the values SubtitleStyle::colorFor tells apart; another colour
    // needs a new case there and a larger modulus here.
    PlayerPrefs::subColor = (PlayerPrefs::subColor + 1) % 3;
    styleChanged();
}

void SubtitleSheetModel::nextPosition() {
    if (m_controls == nullptr) {
        return;
    }
    PlayerPrefs::subPos = (PlayerPrefs::subPos + 1) % 3;
    styleChanged();
}

void SubtitleSheetModel::setBackground(bool on) {
    if (m_controls == nullptr) {
        return;
    }
    PlayerPrefs::subBg = on;
    styleChanged();
}

void SubtitleSheetModel::setOutline(bool on) {
    if (m_controls == nullptr) {
        return;
    }
    PlayerPrefs::subOutline = on;
    styleChanged();
}

void SubtitleSheetModel::setBold(bool on) {
    if (m_controls == nullptr) {
        return;
    }
    PlayerPrefs::subBold = on;
    styleChanged();
}

// The setters store the new value before calling this, so QML, the save and the callback all find
// it in PlayerPrefs. The callback comes last and may be empty, which is why it is tested.
void SubtitleSheetModel::styleChanged() {
    Q_EMIT changed();
    player_requests::fireAndForget(PlayerPrefs::save(), "player prefs save");
    if (m_onStyleChanged) {
        m_onStyleChanged();
    }
}

void SubtitleSheetModel::detach() {
    // Both are cleared before the signal, so a handler that calls back into the model can no
    // longer reach the controls or the screen.
    m_controls = nullptr;
    m_onStyleChanged = nullptr;
    Q_EMIT dismissRequested();
}

// ---------------------------------------------------------------------------------------------
// Audio-track sheet

AudioTrackSheetModel::AudioTrackSheetModel(const MediaTracks& tracks,
                                           const SelectedTracks& selected, QObject* parent)
    : QObject(parent), m_entries(audioEntries(tracks, selected)) {}

QVariantList AudioTrackSheetModel::entriesValue() const {
    return toValue(m_entries);
}

// The mark is set from the selection passed in, so a later change of track doesn't move it. If the
// selected id is "no", no entry is marked, because that track is skipped.
QList<TrackSheetEntry> AudioTrackSheetModel::audioEntries(const MediaTracks& tracks,
                                                          const SelectedTracks& selected) {
    const AppStrings& strings = AppStrings::current();
    QList<TrackSheetEntry> entries;
    for (const MediaTrack& track : tracks.audio) {
        if (track.id == u"no") {
            continue;
        }
        entries.append(TrackSheetEntry{track.id, trackLabel(track, strings.audioTrackPrefix()),
                                       track.id == selected.audio});
    }
    return entries;
}
