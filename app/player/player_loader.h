#pragma once

// The load pipeline of the player screen: loads one item into the shared player (its file, the
// kept position to resume at, the published media item, request headers, the open, seek
// previews, the recents, sidecar subtitles, and the remembered track choices), keeps the keys
// its progress goes under, and writes that progress every kProgressInterval.
//
// Every load takes a number from the screen's load generation; after each wait it goes on only
// while that number is current and the loader is open, so a superseded load applies nothing.
// The stages of a load are announced just before each wait, for tests that close or supersede
// there. Failure detection is the FailureWatch's, which the loader tells of each load's open.
//
// Owns: the loading flag, the title, the current file, the progress keys and timer, the
// sidecar list and the track wait of the latest load. Owned by the player screen, which closes
// it first thing when it closes. UI thread.

#include "app/async/alive_guard.h"
#include "app/async/generation.h"
#include "app/models/play_item.h"
#include "app/platform/player_reply.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class AbstractMediaPlayer;
class FailureWatch;
class PlaybackAudioHandler;
class PlayerControlsState;
class ScreenTimer;
class ScreenTimers;
class SeekPreviewController;
struct PlayerScreenServices;

class PlayerLoader : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kProgressInterval{5000};
    static constexpr std::chrono::milliseconds kTrackWait{3000};
    static constexpr qint64 kResumeMinimumMs = 5000;
    static constexpr double kResumeMaximumFraction = 0.95;

    // Where a load waits (announced just before each wait); TrackWait is the wait of the
    // track-choice restoring that a load starts.
    enum class Stage { Idle, AssetFile, Headers, Open, RecordOpened, Sidecars, Done, TrackWait };
    Q_ENUM(Stage)

    // Everything is the screen's and outlives the loader; `services` holds every function.
    PlayerLoader(PlaybackAudioHandler& handler, const PlayerScreenServices& services,
                 ScreenTimers& timers, async::Generation& loads, FailureWatch& watch,
                 PlayerControlsState& controls, SeekPreviewController& previews,
                 QObject* parent = nullptr);
    ~PlayerLoader() override;

    // The kept position to resume at, or none (the item starts at the beginning).
    static std::optional<std::chrono::milliseconds> resumePosition(qint64 positionMs,
                                                                   qint64 durationMs);
    // Where the item was left, as its load resumes it: a library video in the recents, an
    // address in the stream progress; none when it starts at the beginning.
    static std::optional<std::chrono::milliseconds> keptPosition(const PlayItem& item);

    // Loads the item, superseding every earlier load; fromStart ignores its kept position (the
    // retry). Completes when the load has ended: loaded, failed, or superseded.
    QCoro::Task<void> load(PlayItem item, bool fromStart = false);

    // The screen's stop-slot token: only while the handler's stop slot holds it does the
    // shared player play this loader's item.
    void setOwner(quint64 stopOwner) { m_owner = stopOwner; }
    // Writes the position of the shared player under the current progress key, while the owner
    // still holds the player and the duration is known. Not awaited.
    void writeProgress();
    // No more progress for the current item (it was written for the last time).
    void forgetProgressKeys();
    void stopProgress();
    bool progressTimerActive() const;

    // The screen closes: every load is over, the timers stop, a track wait ends.
    void close();

    Stage stage() const { return m_stage; }
    bool loading() const { return m_loading; }
    // The failed state shows instead (the caller repaints).
    void markNotLoading() { m_loading = false; }
    const QString& title() const { return m_title; }
    const std::optional<QString>& recentKey() const { return m_recentKey; }
    const std::optional<QString>& streamKey() const { return m_streamKey; }
    const std::optional<QString>& currentFile() const { return m_currentFile; }
    // The item's file on this machine: a library video's file or an opened local file (none
    // for a stream), once its open has succeeded.
    const std::optional<QString>& localFile() const { return m_localFile; }
    const QStringList& sidecarSubtitles() const { return m_sidecars; }

Q_SIGNALS:
    // The loading flag, the title or the sidecar list changed.
    void changed();
    void stageChanged(PlayerLoader::Stage stage);
    // The item's library file is gone: the load ended without opening anything.
    void fileMissing();
    // The load threw before or after its open: the screen shows its error view.
    void loadFailed();
    // The item is open and set up: the screen applies what it carries from item to item.
    void itemReady();
    // A subtitle file remembered for the item still exists: the screen adds it.
    void subtitleFileRestored(const QString& path);

private:
    AbstractMediaPlayer& player() const;
    void setStage(Stage stage);
    static bool superseded(const async::AliveToken& alive, const PlayerLoader* self,
                           quint64 generation);
    QCoro::Task<void> restoreChoices(PlayItem item, quint64 generation);
    QCoro::Task<bool> waitForListedAudio();

    PlaybackAudioHandler& m_handler;
    const PlayerScreenServices& m_services;
    ScreenTimers& m_timers;
    async::Generation& m_loads;
    FailureWatch& m_watch;
    PlayerControlsState& m_controls;
    SeekPreviewController& m_previews;

    quint64 m_owner = 0;
    bool m_closed = false;
    Stage m_stage = Stage::Idle;
    bool m_loading = true;
    QString m_title;
    std::optional<QString> m_currentFile;
    std::optional<QString> m_localFile;
    std::optional<QString> m_recentKey;
    std::optional<QString> m_streamKey;
    QStringList m_sidecars;
    std::unique_ptr<ScreenTimer> m_progressTimer;
    std::optional<PlayerReply<bool>> m_trackWait;
    async::AliveGuard m_alive; // last: dies first
};
