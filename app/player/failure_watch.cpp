/*
 * Decides from timers and the player's state whether a load has failed, and delays the buffering
 * indicator. The load pipeline reports its steps with a generation number; an error text or a
 * waiting open then arms a timer for that number. When the timer fires, a number that is no longer
 * current in m_loads ends the check. Otherwise the check finds the load started, asks for a retry,
 * or marks it failed and emits failureFound().
 */
#include "app/player/failure_watch.h"

#include "app/platform/abstract_media_player.h"
#include "app/player/player_requests.h"
#include "app/player/player_screen_names.h"
#include "app/shell/screen_timer.h"

#include <algorithm>

using std::chrono::milliseconds;

namespace {

// True for an empty list as well: no track at all counts as no real track.
bool onlyPseudo(const QList<MediaTrack>& tracks) {
    return std::all_of(tracks.cbegin(), tracks.cend(),
                       [](const MediaTrack& track) { return track.isPseudo(); });
}

} // namespace

FailureWatch::FailureWatch(AbstractMediaPlayer& player, const async::Generation& loads,
                           ScreenTimers& timers, milliseconds localCheckDelay, QObject* parent)
    : QObject(parent), m_player(player), m_loads(loads), m_localCheckDelay(localCheckDelay),
      // The timers die with this object, so their callbacks never outlive it.
      m_checkTimer(timers.create(false, [this] { runCheck(); })),
      m_openWatchTimer(timers.create(false, [this] { onOpenWatch(); })),
      m_bufferingTimer(timers.create(false, [this] { onBufferingTimer(); })) {}

FailureWatch::~FailureWatch() = default;

void FailureWatch::loadStarted() {
    // The failed flag is not touched here. While it is set the checks do nothing, so a new load
    // also needs clearFailed().
    m_checkTimer->stop();
    m_openWatchTimer->stop();
}

milliseconds FailureWatch::openCheckDelay(bool remote) const {
    return remote ? kRemoteCheckDelay : m_localCheckDelay;
}

void FailureWatch::watchOpen(quint64 generation, milliseconds delay) {
    m_openWatchGeneration = generation;
    m_watchingFile = false;
    m_openWatchTimer->start(delay);
}

void FailureWatch::watchFile(quint64 generation) {
    m_openWatchGeneration = generation;
    // File and open watches share one timer and one generation; this flag tells onOpenWatch()
    // which of them ran out.
    m_watchingFile = true;
    m_openWatchTimer->start(m_localCheckDelay);
}

void FailureWatch::opened(quint64 generation) {
    m_openWatchTimer->stop();
    m_openedGeneration = generation;
}

void FailureWatch::resumed(quint64 generation) {
    m_resumedGeneration = generation;
}

void FailureWatch::handleError(const QString& text) {
    for (const char* marker : player_screen_names::failureTexts) {
        if (text.contains(QLatin1String(marker))) {
            checkForFailure(kErrorCheckDelay);
            return;
        }
    }
}

void FailureWatch::checkForFailure(milliseconds delay) {
    const quint64 generation = m_loads.current();
    // With load 5 current and only load 4 opened, an error text arms nothing, as it may still
    // concern the item before. An unset m_openedGeneration equals no number either.
    if (m_openedGeneration != generation) {
        return;
    }
    m_checkTimer->stop();
    // Kept with the timer, so that runCheck() can tell whether another load has taken over during
    // the delay.
    m_checkGeneration = generation;
    m_checkTimer->start(delay);
}

void FailureWatch::runCheck() {
    if (m_closed || !m_checkGeneration || !m_loads.isCurrent(*m_checkGeneration) || m_failed) {
        return;
    }
    const MediaPlayerState& state = m_player.state();
    // One sign of life is enough: a live stream with no duration at position 0 has started once it
    // has a real audio track.
    const bool nothingStarted = state.duration == milliseconds{0} &&
                                state.position == milliseconds{0} && state.width == 0 &&
                                onlyPseudo(state.tracks.video) && onlyPseudo(state.tracks.audio);
    if (!nothingStarted) {
        return;
    }
    // m_checkGeneration is set at this point, so an unset m_resumedGeneration cannot match it. The
    // load is not marked failed, which leaves the checks of the retried load free to run.
    if (m_checkGeneration == m_resumedGeneration) {
        // Once only: the retried load ignores the kept position, so it never resumes.
        Q_EMIT retryRequested();
        return;
    }
    markFailed();
    Q_EMIT failureFound();
}

void FailureWatch::onOpenWatch() {
    if (m_closed || !m_openWatchGeneration || !m_loads.isCurrent(*m_openWatchGeneration) ||
        m_failed) {
        return;
    }
    // The open is still waiting: count it as opened and look at the player as the check does.
    // A file that never came opened nothing; the player may still hold the item before.
    m_openedGeneration = *m_openWatchGeneration;
    // Set directly instead of through checkForFailure(), because the waiting time has already
    // passed and runCheck() is called at once.
    m_checkGeneration = *m_openWatchGeneration;
    if (m_watchingFile) {
        markFailed();
        Q_EMIT failureFound();
    } else {
        runCheck();
    }
    // Either branch may have set this. When runCheck() asked for a retry it did not, so no stop is
    // sent after the retried load.
    if (m_failed) {
        // End the waiting open, so a late answer does not start a video under the error view.
        player_requests::fireAndForget(m_player.stop(), "stop a stalled open");
    }
}

void FailureWatch::fileAnswered() {
    // Without this test, a file's answer would also end an open watch running on the same timer.
    if (m_watchingFile) {
        m_watchingFile = false;
        m_openWatchTimer->stop();
    }
}

void FailureWatch::markFailed() {
    m_failed = true;
    m_bufferingShown = false;
}

void FailureWatch::handleBuffering(bool buffering) {
    // Every report starts the count again: a stall of 300 ms ends before the 400 ms are over and
    // shows nothing.
    m_bufferingTimer->stop();
    if (buffering) {
        m_bufferingTimer->start(kBufferingDelay);
    } else if (m_bufferingShown && !m_closed) {
        m_bufferingShown = false;
        Q_EMIT changed();
    }
}

void FailureWatch::onBufferingTimer() {
    // Asks the player again, since the timer only tells that time has passed, not that it is still
    // buffering.
    if (!m_closed && m_player.state().buffering && !m_bufferingShown) {
        m_bufferingShown = true;
        Q_EMIT changed();
    }
}

void FailureWatch::close() {
    m_closed = true;
    m_checkTimer->stop();
    m_openWatchTimer->stop();
    m_bufferingTimer->stop();
}
