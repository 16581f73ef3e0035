#pragma once

// The music engine: the queue of songs with its current one, and the one shared media player of
// the playback handler while music holds it. It opens the current song, follows the player's
// events, moves through the queue on completion and on the user's commands, applies repeat and
// shuffle, edits the queue, keeps the session in the preferences store so that the queue
// survives a restart, resumes long songs where they were left, and shapes the sound: gapless
// change, crossfade, pause and resume fades, volume with replay gain, the equaliser, the sleep
// timer, the rate and seeking.
//
// The rules of the queue live in MusicQueue, the opening and adoption of songs in MusicLoadFlow,
// the gapless preload in MusicPreload, the fades in MusicFades, the crossfade's second player in
// CrossfadeTail, the saved session in MusicSessionKeeper, the equaliser in MusicEq, the sleep
// timer's wait in MusicSleepTimer, the effective volume in MusicLevel, the songs' metadata rows
// in MusicSongInfos, and the lyrics, art, scheme and cast in NowPlayingDetails; this class wires
// them to the player. Work that outlives a wait (a load and what it starts, the completion
// grace, preload steps, fades, the crossfade) checks after each wait whether a newer load,
// adoption or stop has superseded it. Every wait and the position clock run on the services'
// timers.
//
// Owns: the queue and the session state, its subscriptions to the player while active, and the
// collaborators above. One instance for the life of the
// application (instance()), made at first use; tests make their own. UI thread.

#include "app/async/alive_guard.h"
#include "app/library/library_service.h"
#include "app/models/media_asset.h"
#include "app/models/play_item.h"
#include "app/music/crossfade_tail.h"
#include "app/music/music_controller_services.h"
#include "app/music/music_eq.h"
#include "app/music/music_fades.h"
#include "app/music/music_level.h"
#include "app/music/music_load_flow.h"
#include "app/music/music_preload.h"
#include "app/music/music_queue.h"
#include "app/music/music_session_keeper.h"
#include "app/music/music_sleep_timer.h"
#include "app/music/music_song_infos.h"
#include "app/music/now_playing_details.h"
#include "app/player/eq_preset.h"
#include "app/player/player_prefs.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class AbstractMediaPlayer;
class CastTarget;
class MusicCast;
class PlaybackAudioHandler;
class ScreenTimers;
struct MediaPlaylist;

// The named arguments of MusicController::start.
struct MusicStartOptions {
    bool shuffle = false;
    bool play = true;
    std::chrono::milliseconds from{0};
};

class MusicController : public QObject {
    Q_OBJECT

public:
    using AudioInfoMap = LibraryService::AudioInfoMap;

    // Songs this long or longer resume where they were left and are never preloaded.
    static constexpr std::chrono::minutes kLongSong = MusicLoadFlow::kLongSong;
    // The session position is written when the position moved this far from the last write.
    static constexpr std::chrono::seconds kSaveStep = MusicSessionKeeper::kSaveStep;
    // Before this far into a song, "previous" goes back a song; later it restarts the song.
    static constexpr std::chrono::seconds kRestartAfter{3};
    // How long the end of a song waits for the player to move on to the preloaded one.
    static constexpr std::chrono::milliseconds kCompletionGrace{1500};
    // The position clock runs at most this far ahead of the player's last report.
    static constexpr std::chrono::milliseconds kClockLead{400};
    // A crossfade starts with at most its length and at least this much of the song left.
    static constexpr std::chrono::milliseconds kCrossfadeLeast{800};
    // The sleep timer fades for half its time under kSleepHalfBelow, else for kSleepFade.
    static constexpr std::chrono::seconds kSleepHalfBelow = MusicSleepTimer::kSleepHalfBelow;
    static constexpr std::chrono::seconds kSleepFade = MusicSleepTimer::kSleepFade;

    // With the application's services.
    explicit MusicController(QObject* parent = nullptr);
    explicit MusicController(MusicControllerServices services, QObject* parent = nullptr);
    ~MusicController() override;

    // The installed controller: the application's own unless a test installed another.
    static MusicController& instance();
    // Installs a controller (not owned); nullptr restores the application's own.
    static void setInstanceForTesting(MusicController* controller);

    // ---- the queue and playback ----
    // Takes the shared player when music does not hold it, makes the items the queue (with
    // shuffle: the chosen item first, the others in random order) and opens the item at `index`
    // (clamped into the list). An empty list changes nothing.
    virtual void start(QList<PlayItem> items, int index, MusicStartOptions options = {});
    // Ends music; nothing while inactive. Without `handOver` (the user's stop, the loss of every
    // song) the saved session is forgotten and the player released; with it (a video is about
    // to take the player) the session and the player stay.
    virtual void stop(bool handOver = false);
    // Once per run after the library's first load: rebuilds the saved session from the songs by
    // id, paused at its position, when nothing plays.
    virtual QCoro::Task<void> restore(QHash<QString, MediaAssetPtr> songs);
    // Plays that entry of the queue (nothing for the current one or one outside the queue).
    void jumpTo(int i);
    // The next song; under repeat all the first after the last (a single song restarts).
    void skipNext();
    // The song before within the first 3 s of a song, else the song from its beginning.
    void skipPrevious();
    // Puts songs after the current one / at the end; while inactive they start playing.
    void playNext(QList<PlayItem> items);
    void addToQueue(QList<PlayItem> items);
    // Takes the songs out of the queue; a removed current song makes the following one play, a
    // queue left empty stops music.
    virtual void removeSongs(QSet<QString> ids);
    // Takes the one entry at `i` out of the queue (the row the user swiped, also when its song
    // stands twice), as removeSongs otherwise.
    void removeAt(int i);
    void moveInQueue(int from, int to);
    // Off, one, all, off; shared with the video player and stored.
    void cycleRepeat();
    void setShuffle(bool on);
    // Pause or play, with the short fade when the library's fade option is on.
    void playOrPause();
    // The metadata rows of every song (while active).
    virtual void updateInfo(AudioInfoMap infos);

    // ---- transitions and sound ----
    // The user's volume, 100..200 percent.
    void setVolume(double percent);
    // Sets the player's volume to the effective level again (the option or the factor changed).
    virtual void applyReplayGain();
    // The volume factor of a replay-gain tag text: its first number (an optional sign, digits,
    // an optional fraction) in dB, clamped to -24..+6, as 10^(gain / 20); 1 for a text without
    // a number.
    static double replayGainFactor(const QString& text);
    // The effective level: the volume times the song's replay-gain factor (when the option is
    // on) and the sleep fade, clamped to 0..200.
    double level() const;
    // Puts an equaliser preset or the five custom gains in force; `remember` stores the choice.
    // A filter the player refuses leaves the one in force and sets eqFailed.
    QCoro::Task<void> setEq(EqPreset preset, bool remember = true);
    QCoro::Task<void> setCustomEq(QList<double> gains, bool remember = true);
    // The audio-filter text of the five band gains of the custom equaliser (see
    // eq_filter::customEqFilter, which the video player uses too).
    static QString customEqFilter(const QList<double>& gains);
    void setRate(double rate);
    void seekTo(std::chrono::milliseconds position);
    // Seeks by `delta` from the player's position, within the song; nothing without a duration.
    void seekBy(std::chrono::milliseconds delta);
    void seekToFraction(double fraction);
    // The position, run on from the player's last report at the rate while playing (at most
    // 400 ms ahead).
    std::chrono::milliseconds positionNow() const;
    // After `after` the music fades out and pauses; `atEnd` stops at the end of the current
    // song; no arguments turn the timer off.
    void setSleepTimer(std::optional<std::chrono::milliseconds> after = std::nullopt,
                       bool atEnd = false);
    // Plans the preload again (the crossfade setting changed).
    void refreshPreload();

    // ---- now-playing details ----
    // The lyrics editor's text: shown at once and saved for a library song; a failed save
    // reaches the caller.
    QCoro::Task<void> setLyrics(QString text);
    // Looks the current song up online; true when lyrics were found (shown when the song still
    // plays, saved for a library song either way). Failures of the lookup reach the caller.
    QCoro::Task<bool> findLyricsOnline();
    // Shifts the lyrics' timing (positive shows them sooner), stored for a library song.
    void nudgeLyrics(std::chrono::microseconds delta);
    // Pauses and hands the song to another program; "Couldn't open the video" when refused.
    QCoro::Task<void> openExternally();
    // Frees the current song's file (the tag editor rewrites it): the player stops. The routine
    // it gives opens the song again where it was, playing only if it played, unless another
    // song or load came meanwhile.
    QCoro::Task<std::function<QCoro::Task<void>()>> releaseCurrentFile();

    // ---- casting ----
    // Casts the current song (its file, or a stream's address) from its position to the
    // receiver; the local player stays paused. A failed start reports "Couldn't start casting".
    QCoro::Task<void> startCast(CastTarget target);
    // Resumes or pauses the receiver; a refusal flips castPlaying back.
    QCoro::Task<void> toggleCastPlayback();
    // Puts a running cast in place (tests).
    void setCastSession(std::shared_ptr<MusicCast> session, bool playing);
    // Ends a running cast.
    void stopCast();

    // ---- state ----
    bool active() const { return m_active; }
    // The songs in play order; the current one is queue()[index()].
    const QList<PlayItem>& queue() const { return m_queue.items(); }
    int index() const { return m_queue.index(); }
    bool shuffle() const { return m_shuffle; }
    PlayRepeat repeat() const { return m_repeat; }
    bool loading() const { return m_loads.loading(); }
    bool playing() const { return m_playing; }
    const AudioInfoMap& infos() const { return m_infos.all(); }
    const std::optional<QString>& currentFile() const { return m_loads.currentFile(); }
    bool lyricsLoading() const { return m_loads.lyricsLoading(); }
    double rate() const { return m_rate; }
    double volume() const { return m_level.volume(); }
    std::chrono::milliseconds position() const { return m_position; }
    std::chrono::milliseconds duration() const { return m_duration; }
    // The time of the sleep timer's end on the services' clock, while it counts.
    const std::optional<std::chrono::milliseconds>& sleepAt() const { return m_sleep.at(); }
    bool sleepAtEnd() const { return m_sleep.atEnd(); }
    // How long until the sleep timer's end, while it counts.
    std::optional<std::chrono::milliseconds> sleepRemaining() const;
    EqPreset eqPreset() const { return m_eq.preset(); }
    bool eqFailed() const { return m_eq.failed(); }
    bool customEq() const { return m_eq.custom(); }
    const std::shared_ptr<MusicCast>& castSession() const { return m_details.cast(); }
    bool castPlaying() const { return m_details.castPlaying(); }
    const std::optional<Lyrics>& lyrics() const { return m_details.lyrics(); }
    std::chrono::microseconds lyricsOffset() const { return m_details.lyricsOffset(); }
    const std::optional<QByteArray>& art() const { return m_details.art(); }
    const ColorScheme& scheme() const { return m_details.scheme(); }
    const std::optional<AudioSpectrum>& spectrum() const { return m_details.spectrum(); }

    // The current song; only while the queue is not empty.
    const PlayItem& currentItem() const { return m_queue.current(); }
    bool canNext() const { return m_queue.canNext(); }
    bool hasNext() const { return m_queue.hasNext(m_repeat); }
    bool isCurrent(const QString& id) const;
    // A library song's title from its row, else the item's own, else "Song".
    QString titleOf(const PlayItem& item) const;

    // The crossfade's second player while it lives, and whether preload steps are idle (tests).
    AbstractMediaPlayer* crossfadeTail() const { return m_tail.tail(); }
    const std::optional<QString>& preloadedId() const { return m_preload.preloadedId(); }

Q_SIGNALS:
    // Anything of the state changed.
    void changed();
    // A short notice for the screens ("File not found", "Picking up from 10:00"...).
    void messages(const QString& text);
    void positionChanged(std::chrono::milliseconds position);
    void durationChanged(std::chrono::milliseconds duration);

private:
    PlaybackAudioHandler& handler() const;
    AbstractMediaPlayer& player() const;
    ScreenTimers& timers() const { return m_timers; }
    std::chrono::milliseconds now() const;

    void attach();
    QCoro::Task<void> fetchInfos();
    void enqueue(QList<PlayItem> items, bool next);
    void applyRepeat();
    // Plays on, stops or saves after songs left the queue.
    void afterRemoval(MusicQueue::Removal removal);
    void saveQueue();
    void setPosition(std::chrono::milliseconds position);
    QCoro::Task<void> graceThenSkip(quint64 gen);

    void onPlaying(bool playing);
    void onPosition(std::chrono::milliseconds position);
    void onDuration(std::chrono::milliseconds duration);
    void onPlaylist(const MediaPlaylist& playlist);
    void onCompleted(bool completed);

    PreloadWish preloadWish() const;
    std::optional<PlayItem> upNext() const;
    void syncPreload() { m_preload.sync(); }
    void maybeCrossfade(std::chrono::milliseconds position);
    QCoro::Task<void> crossfade(QString file, std::chrono::milliseconds remaining);
    void dropTail() { m_tail.drop(); }
    void sleep(std::chrono::microseconds fadeLength);
    std::optional<NowPlayingSong> nowPlayingSong() const;
    void updateWidget();

    MusicControllerServices m_services;
    ScreenTimers& m_timers;
    quint64 m_stopOwner;

    bool m_active = false;
    MusicQueue m_queue;
    bool m_shuffle = false;
    PlayRepeat m_repeat;
    bool m_playing = false;
    MusicSongInfos m_infos;
    MusicSessionKeeper m_session;
    std::vector<QMetaObject::Connection> m_subscriptions;

    double m_rate = 1.0;
    MusicLevel m_level;
    quint64 m_crossfadedLoad = 0;
    std::chrono::milliseconds m_lastPosition{0};
    std::chrono::milliseconds m_lastPositionAt{0};
    std::chrono::milliseconds m_position{0};
    std::chrono::milliseconds m_duration{0};

    MusicFades m_fades;
    MusicPreload m_preload;
    CrossfadeTail m_tail;
    MusicSleepTimer m_sleep;
    MusicEq m_eq;
    NowPlayingDetails m_details;
    MusicLoadFlow m_loads;
    // Last: dies first, so work resuming after the controller is gone touches nothing.
    async::AliveGuard m_alive;
};
