/*
 * Takes one item from its kept position to an open, set-up state as a chain of coroutine steps,
 * and saves its position while it plays. load() finds the file, opens it in the shared player,
 * publishes what the open made valid, then detaches restoreChoices(), which may wait for tracks
 * through waitForListedAudio(). The progress keys tie loading to saving: load() clears them at its
 * start and sets them after a successful open, and writeProgress() does nothing without one.
 * Another load or a close can happen during a wait, which superseded() detects.
 */
#include "app/player/player_loader.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/stores/recent_store.h"
#include "app/library/stores/video_memory_store.h"
#include "app/library/video_choices.h"
#include "app/network/stream_progress_store.h"
#include "app/platform/media_player_error.h"
#include "app/platform/mpv_names.h"
#include "app/player/failure_watch.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_controls_state.h"
#include "app/player/player_log.h"
#include "app/player/player_requests.h"
#include "app/player/player_screen_names.h"
#include "app/player/player_screen_services.h"
#include "app/player/seek_preview_controller.h"
#include "app/shell/screen_timer.h"

#include <algorithm>

using player_requests::fireAndForget;
using player_requests::mpvSet;
using std::chrono::milliseconds;

namespace {

// Pseudo entries do not count, so a list holding nothing else still reads as having no audio. The
// check before the track wait and the wait itself share this test.
bool listsAudio(const MediaTracks& tracks) {
    return std::any_of(tracks.audio.cbegin(), tracks.audio.cend(),
                       [](const MediaTrack& track) { return !track.isPseudo(); });
}

} // namespace

PlayerLoader::PlayerLoader(PlaybackAudioHandler& handler, const PlayerScreenServices& services,
                           ScreenTimers& timers, async::Generation& loads, FailureWatch& watch,
                           PlayerControlsState& controls, SeekPreviewController& previews,
                           QObject* parent)
    : QObject(parent), m_handler(handler), m_services(services), m_timers(timers), m_loads(loads),
      m_watch(watch), m_controls(controls), m_previews(previews),
      // The timer dies with this object, so its callback never outlives it.
      m_progressTimer(timers.create(true, [this] { writeProgress(); })) {}

// Defined here because the header only forward-declares ScreenTimer, and destroying the unique_ptr
// needs the full type.
PlayerLoader::~PlayerLoader() = default;

AbstractMediaPlayer& PlayerLoader::player() const {
    return m_handler.player();
}

// Both limits are excluded. With a duration of 100000 ms, 5000 gives none, 5001 and 94999 resume,
// and 95000 gives none.
std::optional<milliseconds> PlayerLoader::resumePosition(qint64 positionMs, qint64 durationMs) {
    // Tested first, so the division below never has a zero divisor.
    if (durationMs < 1 || positionMs <= kResumeMinimumMs) {
        return std::nullopt;
    }
    // Divided as doubles: integer division would give 0 for every position short of the end.
    if (static_cast<double>(positionMs) / static_cast<double>(durationMs) >=
        kResumeMaximumFraction) {
        return std::nullopt;
    }
    return milliseconds(positionMs);
}

// The asset decides first, so a video with both an asset and an address reads the recents alone.
// An audio asset skips the recents and has a kept position only if it also carries an address.
std::optional<milliseconds> PlayerLoader::keptPosition(const PlayItem& item) {
    if (item.asset() && !item.isAudio()) {
        if (const std::optional<RecentEntry> entry = RecentStore::progressFor(item.id())) {
            return resumePosition(entry->pos, entry->dur);
        }
    } else if (item.uri()) {
        if (const std::optional<StreamProgress> record =
                StreamProgressStore::progressFor(item.id())) {
            return resumePosition(record->positionMs, record->durationMs);
        }
    }
    return std::nullopt;
}

bool PlayerLoader::superseded(const async::AliveToken& alive, const PlayerLoader* self,
                              quint64 generation) {
    // The token first: `self` may be gone, and then nothing of it is read (not even by a call
    // of a member function).
    return !alive.alive() || self->m_closed || !self->m_loads.isCurrent(generation);
}

// The field is set before the signal, so a slot that asks stage() sees the new value. A directly
// connected slot runs inside this call and may close the loader or start another load.
void PlayerLoader::setStage(Stage stage) {
    m_stage = stage;
    Q_EMIT stageChanged(stage);
}

// The item is taken by value because the coroutine outlives the call that started it; a reference
// could dangle after the first wait.
QCoro::Task<void> PlayerLoader::load(PlayItem item, bool fromStart) {
    const async::AliveToken alive = m_alive.token();
    if (m_closed) {
        co_return;
    }
    // From here on, superseded() is true for every earlier load, which ends at its next check.
    const quint64 generation = m_loads.next();
    // What the item before left running or set.
    m_progressTimer->stop();
    m_watch.loadStarted();
    // The keys must go before the first wait, or a progress write in between could save under the
    // earlier item's key.
    m_recentKey.reset();
    m_streamKey.reset();
    m_currentFile.reset();
    m_localFile.reset();
    // changed() goes out only if something flips: m_loading starts out true, so a first load with
    // no failure standing emits nothing here.
    if (!m_loading || m_watch.failed()) {
        m_loading = true;
        m_watch.clearFailed();
        Q_EMIT changed();
    }

    // A library item's file, which may be gone since the scan.
    std::optional<QString> file;
    // An item without an asset skips this block, leaves the file empty and is opened by its
    // address.
    if (item.asset()) {
        const MediaAssetPtr asset = item.asset();
        try {
            QCoro::Task<std::optional<QString>> asking = asset->file();
            // Before the stage's announcement, which may close the loader.
            m_watch.watchFile(generation);
            setStage(Stage::AssetFile);
            file = co_await std::move(asking);
        } catch (const std::exception& error) {
            // A superseded load ends silently, and a failure the watch has already declared is not
            // announced a second time.
            if (!superseded(alive, this, generation) && !m_watch.failed()) {
                m_watch.fileAnswered();
                qCWarning(lcPlayerScreen)
                    << "asking the asset for its file failed:" << error.what();
                Q_EMIT loadFailed();
            }
            co_return;
        }
        // A file that came after the watch gave up opens nothing under the error view.
        if (superseded(alive, this, generation) || m_watch.failed()) {
            co_return;
        }
        // Comes before the test for an empty answer, because a missing file is an answer too and
        // ends the file watch.
        m_watch.fileAnswered();
        // An empty result is not an error, so it gets its own signal instead of loadFailed().
        // m_loading stays true here, as on the failing paths; markNotLoading() clears it.
        if (!file) {
            Q_EMIT fileMissing();
            co_return;
        }
    }

    // Tells the last catch whether the exception came before or after the open; it only picks the
    // log text.
    bool opened = false;
    try {
        const QString title = item.title().value_or(AppStrings::current().video());
        std::optional<milliseconds> kept = keptPosition(item);
        // Dropped before the next test, so a load from the start does not report a resume to the
        // watch either.
        if (fromStart) {
            kept.reset();
        }
        if (kept && item.uri()) {
            m_watch.resumed(generation);
        }
        m_controls.resetForNewMedia();
        m_handler.setCurrentMedia(item.id(), title);
        // The request headers of an earlier item must not reach this one.
        if (item.headers().isEmpty()) {
            // Waited for before the open, so the open cannot overtake the clearing. An item with
            // headers of its own skips this and passes them in the open options.
            QCoro::Task<void> clearing = mpvSet(
                player(), QString::fromLatin1(mpv_names::property::httpHeaderFields), QString());
            setStage(Stage::Headers);
            co_await std::move(clearing);
            if (superseded(alive, this, generation)) {
                co_return;
            }
        }
        OpenOptions options;
        options.start = kept;
        options.headers = item.headers();
        // An item without an asset must carry an address here, since the optional is dereferenced.
        // FullyEncoded keeps percent-encoding, so a space in the address goes to the player as
        // %20.
        const QString location = file ? *file : item.uri()->toString(QUrl::FullyEncoded);
        // An address that never answers, a FIFO or a hung mount never complete their open:
        // watch it as the check after the open would.
        const milliseconds openCheck = m_watch.openCheckDelay(item.isRemote());
        m_watch.watchOpen(generation, openCheck);
        try {
            QCoro::Task<void> opening = player().open(location, options);
            setStage(Stage::Open);
            co_await std::move(opening);
        } catch (const MediaPlayerError& error) {
            if (superseded(alive, this, generation) || m_watch.failed()) {
                co_return;
            }
            // Other reasons are rethrown to the outer catch, which emits loadFailed(); a
            // LoadFailed is left to the watch instead.
            if (error.reason() != MediaPlayerError::Reason::LoadFailed) {
                throw;
            }
            // The player found that the item cannot be opened. Its error text came before
            // this answer, while no check could be armed yet: the check runs now, and decides
            // between the one retry and the error view.
            m_watch.opened(generation);
            m_watch.checkForFailure(FailureWatch::kErrorCheckDelay);
            co_return;
        }
        opened = true;
        m_watch.opened(generation);
        m_watch.checkForFailure(openCheck);
        if (superseded(alive, this, generation) || m_watch.failed()) {
            co_return;
        }
        // Set only after the open succeeded, so currentFile() never names a file that did not
        // open. It stays empty for an item opened by address, while m_localFile also covers a
        // local address.
        m_currentFile = file;
        // An opened file lies on this machine too, and its subtitles usually beside it.
        if (file) {
            m_localFile = file;
        } else if (item.uri() && item.uri()->isLocalFile()) {
            m_localFile = item.uri()->toLocalFile();
        }
        // A local file opened by address gets a stream key too. If a video has both an asset and
        // an address, both keys end up set and writeProgress() prefers the recents key, matching
        // the order in keptPosition().
        if (item.uri()) {
            m_streamKey = item.id();
        }
        // Only a library video passes its file; an address, even a local one, passes none.
        m_previews.setMedia(file && !item.isAudio() ? file : std::nullopt, item.duration());
        if (item.asset() && !item.isAudio()) {
            m_recentKey = item.id();
            try {
                QCoro::Task<void> recording = RecentStore::recordOpened(item.id(), title);
                setStage(Stage::RecordOpened);
                co_await std::move(recording);
            } catch (const std::exception& error) {
                // A store that refuses the write must not stop the video.
                qCWarning(lcPlayerScreen) << "recording the opened video failed:" << error.what();
            }
            if (superseded(alive, this, generation)) {
                co_return;
            }
        }
        // Collected in a local first, so a load superseded during the listing leaves the published
        // list alone.
        QStringList sidecars;
        if (m_localFile && !item.isAudio()) {
            QCoro::Task<QStringList> listing = m_services.sidecarSubtitles(*m_localFile);
            setStage(Stage::Sidecars);
            sidecars = co_await std::move(listing);
            if (superseded(alive, this, generation)) {
                co_return;
            }
        }
        // Everything is published before the signals, so slots of changed() and itemReady() read
        // the new title, list and loading flag.
        m_title = title;
        m_sidecars = sidecars;
        m_loading = false;
        m_controls.setSubtitleSources(!m_sidecars.isEmpty(), !item.isAudio());
        Q_EMIT changed();
        Q_EMIT itemReady();
        // Subtitles start off; the item's own subtitle and the remembered choices follow.
        fireAndForget(player().selectSubtitleTrack(QString::fromLatin1(mpv_names::value::no)),
                      "subtitles off");
        if (item.subtitle() && player().mpv() != nullptr) {
            fireAndForget(player().addSubtitle(item.subtitle()->toString(QUrl::FullyEncoded),
                                               SubtitleSelect::Auto),
                          "item subtitle");
        }
        // Detached so that a track wait of up to kTrackWait does not hold back the progress timer.
        // The task runs to its first real wait inside this call and may emit signals there, hence
        // the check that follows.
        async::detach(restoreChoices(item, generation), QStringLiteral("restore track choices"));
        if (superseded(alive, this, generation)) {
            co_return;
        }
        m_progressTimer->start(kProgressInterval);
        // Not necessarily the last stage: the detached restoring may announce TrackWait before or
        // after it.
        setStage(Stage::Done);
    } catch (const std::exception& error) {
        if (!superseded(alive, this, generation) && !m_watch.failed()) {
            qCWarning(lcPlayerScreen)
                << (opened ? "setting up the opened item failed:" : "opening the item failed:")
                << error.what();
            Q_EMIT loadFailed();
        }
    }
}

// A remembered subtitle takes one of three forms: a file path, a track id or off. The file is
// handed over by signal and needs no track list; the other two, and the audio track, are applied
// once tracks are listed.
QCoro::Task<void> PlayerLoader::restoreChoices(PlayItem item, quint64 generation) {
    const async::AliveToken alive = m_alive.token();
    if (!item.asset() || item.isAudio()) {
        co_return;
    }
    const VideoChoices choices = VideoMemoryStore::choicesFor(item.id());
    if (superseded(alive, this, generation)) {
        co_return;
    }
    // A remembered subtitle file comes back while it still exists.
    const QString filePrefix = QString::fromLatin1(player_screen_names::subtitleFilePrefix);
    const QString idPrefix = QString::fromLatin1(player_screen_names::subtitleIdPrefix);
    if (choices.subtitle && choices.subtitle->startsWith(filePrefix)) {
        const QString path = choices.subtitle->mid(filePrefix.size());
        bool exists = false;
        try {
            exists = co_await m_services.fileExists(path);
        } catch (const std::exception&) {
            // A failed check counts as a missing file: the subtitle is skipped, but a remembered
            // audio track is still restored.
            exists = false;
        }
        if (superseded(alive, this, generation)) {
            co_return;
        }
        if (exists) {
            Q_EMIT subtitleFileRestored(path);
        }
        // The subtitle file is dealt with, so without a remembered audio track nothing is left
        // that needs the track list.
        if (!choices.audioTrack) {
            co_return;
        }
    } else if (!choices.audioTrack && !choices.subtitle) {
        co_return;
    }
    // Track ids mean something only once the player lists the item's tracks.
    if (!listsAudio(player().state().tracks)) {
        // The task has already subscribed and set m_trackWait when the stage goes out, so a slot
        // that closes the loader can end the wait.
        QCoro::Task<bool> waiting = waitForListedAudio();
        setStage(Stage::TrackWait);
        const bool listed = co_await std::move(waiting);
        if (!listed || superseded(alive, this, generation)) {
            co_return;
        }
    }
    // Also reached without a wait, when tracks were already listed; a slot of
    // subtitleFileRestored() may have closed the loader meanwhile.
    if (superseded(alive, this, generation)) {
        co_return;
    }
    const MediaPlayerState& state = player().state();
    if (choices.audioTrack) {
        // Only an id that the player lists is selected; an unknown one sends no request and leaves
        // the current audio track.
        for (const MediaTrack& track : state.tracks.audio) {
            if (track.id == *choices.audioTrack) {
                fireAndForget(player().selectAudioTrack(track.id), "remembered audio track");
            }
        }
    }
    if (choices.subtitle == VideoChoices::subtitlesOff()) {
        fireAndForget(player().selectSubtitleTrack(QString::fromLatin1(mpv_names::value::no)),
                      "remembered subtitles off");
    } else if (choices.subtitle && choices.subtitle->startsWith(idPrefix)) {
        const QString id = choices.subtitle->mid(idPrefix.size());
        for (const MediaTrack& track : state.tracks.subtitle) {
            if (track.id == id) {
                fireAndForget(player().selectSubtitleTrack(track.id), "remembered subtitle track");
            }
        }
    }
}

// Three things can end the wait: a track list with real audio gives true, while the time limit of
// 3000 ms and close() give false.
QCoro::Task<bool> PlayerLoader::waitForListedAudio() {
    PlayerReply<bool> reply;
    m_trackWait = reply;
    const QMetaObject::Connection connection =
        connect(&player(), &AbstractMediaPlayer::tracksChanged, this,
                [reply](const MediaTracks& tracks) mutable {
                    if (listsAudio(tracks)) {
                        reply.succeed(true);
                    }
                });
    // Held in the coroutine's frame, so the limit lives exactly as long as the wait.
    const std::unique_ptr<ScreenTimer> limit =
        m_timers.create(false, [reply]() mutable { reply.succeed(false); });
    limit->start(kTrackWait);
    const async::AliveToken alive = m_alive.token();
    const bool listed = co_await reply;
    // If the loader is gone, no member may be touched, and its destruction has already cut the
    // connection.
    if (alive.alive()) {
        disconnect(connection);
        m_trackWait.reset();
    }
    co_return listed;
}

void PlayerLoader::writeProgress() {
    // Once another screen took the shared player, its position is that screen's item's.
    if ((!m_recentKey && !m_streamKey) || !m_handler.holdsStop(m_owner)) {
        return;
    }
    const MediaPlayerState& state = player().state();
    const qint64 positionMs = state.position.count();
    const qint64 durationMs = state.duration.count();
    // A record without a duration would be useless, since resumePosition() gives none for it.
    if (durationMs <= 0) {
        return;
    }
    // Positions are not filtered here: 2000 ms is stored as well, and resumePosition() turns it
    // down at the next load.
    QCoro::Task<void> write =
        m_recentKey ? RecentStore::updateProgress(*m_recentKey, positionMs, durationMs)
                    : StreamProgressStore::save(*m_streamKey, positionMs, durationMs);
    fireAndForget(std::move(write), "progress write");
}

// The timer may keep ticking afterwards; its writes then return at once for lack of a key.
void PlayerLoader::forgetProgressKeys() {
    m_recentKey.reset();
    m_streamKey.reset();
}

// The keys stay, so a direct writeProgress() can still save a last position.
void PlayerLoader::stopProgress() {
    m_progressTimer->stop();
}

bool PlayerLoader::progressTimerActive() const {
    return m_progressTimer->isActive();
}

// The closed flag is set first, because ending the track wait resumes restoreChoices(), which must
// find itself superseded and apply nothing.
void PlayerLoader::close() {
    m_closed = true;
    m_progressTimer->stop();
    if (m_trackWait) {
        m_trackWait->succeed(false);
        m_trackWait.reset();
    }
}
