/*
 * Joins the subtitle files, the drawn subtitles and the track sheets into one object for the
 * screen. A request from the controls opens a sheet, and the sheet's choice comes back through
 * callbacks to select(), embeddedSubtitleChosen() or audioTrackChosen(). File choices are passed
 * on to SubtitleFiles, while embedded subtitles and audio tracks are written to VideoMemoryStore
 * here. m_started and m_closed each go from false to true once, so a closed object can't be
 * started again.
 */
#include "app/player/screen_tracks.h"

#include "app/async/detach.h"
#include "app/library/stores/video_memory_store.h"
#include "app/library/video_choices.h"
#include "app/player/player_controls_state.h"
#include "app/player/player_requests.h"
#include "app/player/player_screen_services.h"
#include "app/player/screen_dialogs.h"
#include "app/player/subtitle_files.h"
#include "app/player/subtitle_overlay.h"
#include "app/player/track_sheets.h"

#include <QFileInfo>

using player_requests::fireAndForget;

ScreenTracks::ScreenTracks(AbstractMediaPlayer& player, PlayerControlsState& controls,
                           const PlayerScreenServices& services, ScreenDialogs& dialogs,
                           Hooks hooks, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_hooks(std::move(hooks)) {
    // The callbacks are taken from m_hooks because the hooks parameter has already been moved from
    // in the initializer list.
    m_files = std::make_unique<SubtitleFiles>(player, controls,
                                              SubtitleFilesServices{
                                                  .pickFile = services.pickFile,
                                                  .findSubtitles = services.findSubtitles,
                                                  .recentKey = m_hooks.recentKey,
                                                  .title = m_hooks.title,
                                              });
    connect(m_files.get(), &SubtitleFiles::changed, this, &ScreenTracks::changed);
    connect(m_files.get(), &SubtitleFiles::messageRequested, this, &ScreenTracks::messageRequested);
    m_overlay = std::make_unique<SubtitleOverlay>(player);
    // The sheet callbacks reach m_files and m_overlay through this, so both are built before the
    // sheets. The member order also destroys the sheets first.
    m_sheets = std::make_unique<TrackSheets>(
        controls, player,
        TrackSheetInputs{
            .subtitleFiles = [this] { return m_files->files(); },
            .subtitleFile = [this] { return m_files->chosen(); },
            .canAddSubtitles = [this] { return m_hooks.canAddSubtitles(); },
            .onSelectSubtitleFile = [this](const std::optional<QString>& file,
                                           bool remember) { select(file, remember); },
            .onEmbeddedSubtitle = [this](const QString& id) { embeddedSubtitleChosen(id); },
            .onAudioTrack = [this](const QString& id) { audioTrackChosen(id); },
            .onStyleChanged =
                [this] {
                    // The overlay takes the new style before listeners of changed() are told.
                    m_overlay->restyle();
                    Q_EMIT changed();
                },
            .onPickSubtitleFile = [this] { pickFile(); },
            .onFindSubtitles = [this] { findOnline(); },
            .onSheetClosed = [this] { m_hooks.reclaimKeys(); },
        },
        services.showSheet);
    connect(&controls, &PlayerControlsState::subtitleSheetRequested, this, [this] {
        async::detach(m_sheets->openSubtitleSheet(), QStringLiteral("subtitle sheet"));
    });
    connect(&controls, &PlayerControlsState::audioTrackSheetRequested, this, [this] {
        async::detach(m_sheets->openAudioTrackSheet(), QStringLiteral("audio-track sheet"));
    });
}

ScreenTracks::~ScreenTracks() = default;

const QStringList& ScreenTracks::files() const {
    return m_files->files();
}

const std::optional<QString>& ScreenTracks::chosenFile() const {
    return m_files->chosen();
}

int ScreenTracks::openSheets() const {
    return m_sheets->openSheets();
}

void ScreenTracks::start() {
    if (m_started || m_closed) {
        return;
    }
    m_started = true;
    m_overlay->start();
}

void ScreenTracks::close() {
    if (m_closed) {
        return;
    }
    // The flag is set before the parts are closed, so a select() or add() call arriving while they
    // close is dropped.
    m_closed = true;
    m_sheets->close();
    m_files->close();
    m_overlay->close();
}

void ScreenTracks::itemReady(const QStringList& sidecars) {
    // The hook is asked for each new item, because an audio item can follow a video that takes
    // subtitles.
    m_files->reset(sidecars, m_hooks.canAddSubtitles());
}

void ScreenTracks::restore(const QString& path) {
    if (!m_closed) {
        m_files->restore(path);
    }
}

void ScreenTracks::add(const QString& path, bool remember) {
    if (!m_closed) {
        m_files->add(path, remember);
    }
}

void ScreenTracks::select(const std::optional<QString>& path, bool remember) {
    if (!m_closed) {
        m_files->select(path, remember);
    }
}

bool ScreenTracks::canOpenDialog() const {
    // All three conditions are read at the moment of the request, so an item change between two
    // requests is taken into account.
    return m_started && !m_closed && m_hooks.canAddSubtitles();
}

void ScreenTracks::pickFile() {
    if (!canOpenDialog()) {
        return;
    }
    // The picker opens where the video lies, where its subtitles usually are.
    const std::optional<QString> file = m_hooks.localFile();
    // For a video at /films/a.mkv the folder is /films; without a local file the picker is given
    // no folder.
    const std::optional<QString> folder =
        file ? std::optional<QString>(QFileInfo(*file).absolutePath()) : std::nullopt;
    async::detach(m_dialogs.run(m_files->pick(folder)), QStringLiteral("subtitle file pick"));
}

void ScreenTracks::findOnline() {
    if (canOpenDialog()) {
        async::detach(m_dialogs.run(m_files->find()), QStringLiteral("subtitle search"));
    }
}

void ScreenTracks::embeddedSubtitleChosen(const QString& trackId) {
    // A chosen file and an embedded subtitle exclude each other, so the file choice is cleared
    // before changed() makes listeners read it again. This happens for every item; only the saving
    // below depends on a key.
    m_files->clearChosen();
    Q_EMIT changed();
    if (const std::optional<QString> key = m_hooks.recentKey()) {
        fireAndForget(VideoMemoryStore::setSubtitle(*key, VideoChoices::embeddedSubtitle(trackId)),
                      "remember subtitle");
    }
}

void ScreenTracks::audioTrackChosen(const QString& trackId) {
    // Without a key the choice is not stored. No changed() follows, since that signal covers the
    // subtitle files and style, not the audio track.
    if (const std::optional<QString> key = m_hooks.recentKey()) {
        fireAndForget(VideoMemoryStore::setAudioTrack(*key, trackId), "remember audio track");
    }
}
