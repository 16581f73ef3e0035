#pragma once

// The volume ramps of music on the shared player: the short fade of a pause or resume, the
// ramp-in of a song that a crossfade starts at volume 0, and the fade before the sleep timer
// pauses. Every step sets the player's volume from the controller's effective level, worked out
// afresh, so a change of the user's volume or of the replay gain takes effect within one step.
//
// A pause fade, a resume fade and a ramp-in supersede one another (at most one runs). The sleep
// fade runs on its own: it lowers a factor that the controller multiplies into its level, so
// anything that sets the volume meanwhile (a new song, a replay-gain decision) keeps to the
// lowered level, and only a change of the sleep timer or a stop ends it; at its end the player
// pauses.
//
// Owns: the fade and sleep generations, the sleep factor. UI thread.

#include "app/async/alive_guard.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class AbstractMediaPlayer;
class ScreenTimers;

class MusicFades {
public:
    using PlayerSource = std::function<AbstractMediaPlayer&()>;
    // The controller's effective level in percent (its sleep factor included).
    using Level = std::function<double()>;

    static constexpr int kPauseSteps = 8;
    static constexpr std::chrono::milliseconds kPauseStep{35};
    static constexpr std::chrono::milliseconds kRampStep{100};
    static constexpr int kMaxRampSteps = 200;
    static constexpr std::chrono::milliseconds kSleepStep{250};
    static constexpr int kMaxSleepSteps = 80;

    MusicFades(PlayerSource player, ScreenTimers& timers, Level level);
    ~MusicFades();

    // A pause fade (out: to silence, then the player pauses and its volume goes back to the
    // level) or a resume fade (a player that does not play starts at volume 0 first).
    QCoro::Task<void> fade(bool out);
    // Raises the volume from 0 to the level in 100-ms steps over `length` (1 to 200 steps).
    QCoro::Task<void> rampIn(std::chrono::milliseconds length);
    // Lowers the sleep factor to 0 in 250-ms steps over `length` (1 to 80 steps), then pauses
    // the player and puts the factor back to 1.
    QCoro::Task<void> sleepFade(std::chrono::milliseconds length);

    // Ends a running pause or resume fade or ramp-in (a load, an adoption, a new fade).
    void cancel();
    // Ends them for a new volume or gain decision: a pause fade-out still pauses the player.
    void cancelForVolume();
    // Ends a running sleep fade; the factor goes back to 1.
    void cancelSleep();

    bool fadingOut() const { return m_fadingOut; }
    bool rampingIn() const { return m_rampingIn; }
    bool sleepFading() const { return m_sleepFading; }
    double sleepFactor() const { return m_sleepFactor; }

private:
    void setVolume(double percent);

    PlayerSource m_player;
    ScreenTimers& m_timers;
    Level m_level;
    quint64 m_fadeGen = 0;
    bool m_fadingOut = false;
    bool m_rampingIn = false;
    quint64 m_sleepGen = 0;
    bool m_sleepFading = false;
    double m_sleepFactor = 1.0;
    // Last: dies first, so a fade resuming after the object is gone touches nothing.
    async::AliveGuard m_alive;
};
