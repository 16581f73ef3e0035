#pragma once

// Failure detection of the player screen's loads. The shared player tells of a media it cannot
// open only by an error text and a state that never starts (no duration, position, picture or
// real track). After one of the error texts, after an open and while an open waits, the watch
// looks at the player's state once (an address after kRemoteCheckDelay, a local file after the
// local delay: a FIFO, a hung mount or a playlist text under a video's name never open); a load
// that found nothing started is retried once from its start when it had resumed an address at a
// kept position (the kept position may be what fails), otherwise the screen shows its error view.
// A library item's file that is still being looked for after the local delay (a hung mount)
// fails its load without a look at the player. It also delays the buffering indicator, so a
// short stall shows no spinner.
//
// Every check belongs to one load generation (the screen's counter, which the load pipeline
// raises) and does nothing once that load is superseded.
//
// Owns: the opened, resumed and armed generations, the failed and buffering-shown flags, and
// the check, open-watch and buffering timers. Owned by the player screen; after close() nothing
// fires any more. UI thread.

#include "app/async/generation.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class AbstractMediaPlayer;
class ScreenTimer;
class ScreenTimers;

class FailureWatch : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kErrorCheckDelay{700};
    static constexpr std::chrono::milliseconds kRemoteCheckDelay{30000};
    static constexpr std::chrono::milliseconds kLocalCheckDelay{10000};
    static constexpr std::chrono::milliseconds kBufferingDelay{400};

    // `localCheckDelay` is how long a local item may take to start (tests shorten it).
    FailureWatch(AbstractMediaPlayer& player, const async::Generation& loads, ScreenTimers& timers,
                 std::chrono::milliseconds localCheckDelay = kLocalCheckDelay,
                 QObject* parent = nullptr);
    ~FailureWatch() override;

    // ---- what the load pipeline tells ----
    // A load started: the check and the open watch of the load before end.
    void loadStarted();
    // How long an open of the item may wait, and how long after its open it may take to start.
    std::chrono::milliseconds openCheckDelay(bool remote) const;
    // The load's open may never answer: it is looked at after the delay as the check would.
    void watchOpen(quint64 generation, std::chrono::milliseconds delay);
    // The load asks for its library item's file, which a hung mount never answers: a load still
    // waiting after the local delay has failed.
    void watchFile(quint64 generation);
    // The file's answer came (found or not): its watch ends.
    void fileAnswered();
    // The load's open answered, or was refused: it counts as opened (the checks arm from now on)
    // and its open watch ends.
    void opened(quint64 generation);
    // The load opened an item with an address at a kept position: its failure is retried.
    void resumed(quint64 generation);
    // Whether the open of the load has answered.
    bool isOpened(quint64 generation) const { return m_openedGeneration == generation; }

    // The shared player's error texts: one of the three texts of a media libmpv cannot open
    // arms the check after kErrorCheckDelay.
    void handleError(const QString& text);
    // Arms the check of the current load after the delay, replacing one armed before; nothing
    // while the current load's open has not answered.
    void checkForFailure(std::chrono::milliseconds delay);

    bool failed() const { return m_failed; }
    // Failed, and no buffering indicator (the check's own finding, or a load that threw). Emits
    // nothing: the caller repaints once with the rest of its change.
    void markFailed();
    // A new load clears the failed state (the caller repaints).
    void clearFailed() { m_failed = false; }

    // The shared player's buffering flag: the indicator shows once buffering lasted
    // kBufferingDelay, and goes when it ends.
    void handleBuffering(bool buffering);
    bool bufferingShown() const { return m_bufferingShown; }

    // The screen closes: every timer stops, and nothing fires from here on.
    void close();

Q_SIGNALS:
    // The check found a resumed load that never started: load the same item again from its
    // start.
    void retryRequested();
    // The check found a load that never started (the watch is failed from now on): show the
    // error view.
    void failureFound();
    // The buffering indicator changed.
    void changed();

private:
    void runCheck();
    void onOpenWatch();
    void onBufferingTimer();

    AbstractMediaPlayer& m_player;
    const async::Generation& m_loads;
    std::chrono::milliseconds m_localCheckDelay;
    std::optional<quint64> m_openedGeneration;
    std::optional<quint64> m_resumedGeneration;
    std::optional<quint64> m_openWatchGeneration;
    bool m_watchingFile = false;
    std::optional<quint64> m_checkGeneration;
    bool m_failed = false;
    bool m_bufferingShown = false;
    bool m_closed = false;
    std::unique_ptr<ScreenTimer> m_checkTimer;
    std::unique_ptr<ScreenTimer> m_openWatchTimer;
    std::unique_ptr<ScreenTimer> m_bufferingTimer;
};
