#pragma once

// How the current song of music comes into the shared player: the open of the queue's current
// song (its file looked up, a long song's resume point, a crossfade's ramp-in), a song whose file
// is gone taken out of the queue, the adoption of the preloaded song the player moved on to by
// itself, the song's tags read after either (replay gain, lyrics), and the release of its file
// for the tag editor with the reopen after it. It keeps the load generation that later work
// compares with after each wait, and the player's entry of the current song, so that only the
// end of that entry moves the queue on.
//
// Owns: the load generation, the loading flags, the current file and entry. Part of one
// MusicController, which hands it the queue, the collaborators a load touches and the hooks;
// UI thread.

#include "app/async/alive_guard.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class AbstractMediaPlayer;
class MusicEq;
class MusicFades;
class MusicLevel;
class MusicPreload;
class MusicQueue;
class MusicSessionKeeper;
class MusicSongInfos;
class NowPlayingDetails;
class PlaybackAudioHandler;
class PlayItem;
class ScreenTimers;

// What one load asks for.
struct MusicLoadRequest {
    // Opens at volume 0 and ramps in over this time (a crossfade).
    std::optional<std::chrono::milliseconds> fadeIn;
    std::chrono::milliseconds from{0};
    bool play = true;
};

// The collaborators of the controller that a load resets or feeds.
struct MusicLoadParts {
    MusicQueue& queue;
    MusicFades& fades;
    MusicLevel& level;
    MusicPreload& preload;
    MusicSessionKeeper& session;
    MusicEq& eq;
    MusicSongInfos& infos;
    NowPlayingDetails& details;
    ScreenTimers& timers;
};

// What a load asks of the controller.
struct MusicLoadHooks {
    std::function<PlaybackAudioHandler&()> handler;
    // Music holds the player.
    std::function<bool()> active;
    // The controller's effective level in percent.
    std::function<double()> level;
    std::function<void(std::chrono::milliseconds)> setPosition;
    std::function<void()> changed;
    std::function<void(const QString&)> message;
    std::function<void()> saveQueue;
    std::function<void()> syncPreload;
    // Sets the player's volume to the level again (a replay gain found in the tags).
    std::function<void()> applyReplayGain;
    // The current song ended (its end came while it still opened).
    std::function<void()> ended;
    std::function<void()> skipNext;
    std::function<void()> stop;
};

class MusicLoadFlow {
public:
    // Songs this long or longer resume where they were left.
    static constexpr std::chrono::minutes kLongSong{20};

    MusicLoadFlow(MusicLoadParts parts, MusicLoadHooks hooks);
    ~MusicLoadFlow();

    // Opens the queue's current song; a newer load, adoption or stop supersedes it.
    void load(MusicLoadRequest request);
    // The player moved on to the preloaded song by itself: it becomes the current one.
    void ranOn();
    // Music stopped: whatever a load or adoption still does is superseded.
    void stop();
    // Frees the current song's file: the player stops. The routine it gives opens the song again
    // where it was, playing only if it played, unless another song or load came meanwhile.
    QCoro::Task<std::function<QCoro::Task<void>()>> release();

    // Whether the end of that player entry is the current song's own; an end that comes while
    // the song still opens is kept and counts once its open shows the entry was the song's.
    bool endCounts(qint64 entry);

    quint64 gen() const { return m_gen; }
    // A test that is true once a newer load, adoption or stop came after the one of `gen`.
    std::function<bool()> supersededTest(quint64 gen) const;
    bool loading() const { return m_loading; }
    bool lyricsLoading() const { return m_lyricsLoading; }
    const std::optional<QString>& currentFile() const { return m_currentFile; }

private:
    AbstractMediaPlayer& player() const;
    QCoro::Task<void> loadCurrent(MusicLoadRequest request);
    // A new song begins: nothing of the song before stays.
    void reset();
    void dropMissing(const QString& id, bool play);
    QCoro::Task<void> finishAdoption(PlayItem item, quint64 gen);
    QCoro::Task<void> loadLyrics(quint64 gen);
    void loadArt(const PlayItem& item, quint64 gen);
    void loadSpectrum(const QString& file, quint64 gen);
    QCoro::Task<void> reopenAfterRelease(quint64 gen, QString id, std::chrono::milliseconds from,
                                         bool play);

    MusicLoadParts m_parts;
    MusicLoadHooks m_hooks;
    quint64 m_gen = 0;
    bool m_loading = false;
    bool m_lyricsLoading = false;
    std::optional<QString> m_currentFile;
    // The player's entry of the current song once its open completed or the player moved on to
    // it; none while a song loads, so the end of the song before cannot move the queue again.
    std::optional<qint64> m_entry;
    // An end that came while the song loaded: the loaded song's own when the entry matches.
    std::optional<qint64> m_endedWhileLoading;
    // Last: dies first, so work resuming after this object is gone touches nothing.
    async::AliveGuard m_alive;
};
