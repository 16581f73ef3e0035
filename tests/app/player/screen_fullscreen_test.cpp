// Full screen alone: the flag on both roads, the window asked only on the desktop, the keys
// handed back after its answer (even a failed one), and nothing once closed.

#include "app/player/player_screen_services.h"
#include "app/player/screen_fullscreen.h"

#include "support/gate.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <stdexcept>

namespace {

using testing_support::runTask;

// Runs each ScreenFullscreen test twice, with the desktop flag on and off, against a window
// request that the test controls. The replaced service notes the wanted state, waits at the gate
// and may then throw. A test that opens the gate first gets its answer straight away. One that
// leaves it shut can put a close between the request and its answer.
class ScreenFullscreenTest : public ::testing::TestWithParam<bool> {
protected:
    ScreenFullscreenTest() {
        services.desktop = GetParam();
        services.setFullscreen = [this](bool on) -> QCoro::Task<void> {
            // Noted before the wait, so a request counts even while its answer is still held at
            // the gate.
            requests.append(on);
            co_await gate.wait();
            if (requestFails) {
                throw std::runtime_error("no window");
            }
        };
    }

    // Nothing is awaited after leaveWindowFullscreen, so the event loop is turned a fixed number
    // of times before the requests are compared.
    static void settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    bool desktop() const { return GetParam(); }

    PlayerScreenServices services;
    testing_support::Gate gate;
    bool requestFails = false;
    QList<bool> requests;
};

TEST_P(ScreenFullscreenTest, TheFlagChangesAtOnceAndTheKeysComeBackAfterTheWindowAnswered) {
    gate.open();
    ScreenFullscreen fullscreen(services);
    QSignalSpy changes(&fullscreen, &ScreenFullscreen::changed);
    QSignalSpy reclaims(&fullscreen, &ScreenFullscreen::reclaimKeysRequested);
    runTask(fullscreen.set(true));
    EXPECT_TRUE(fullscreen.on());
    EXPECT_EQ(changes.count(), 1);
    runTask(fullscreen.set(false));
    EXPECT_FALSE(fullscreen.on());
    EXPECT_EQ(requests, desktop() ? (QList<bool>{true, false}) : QList<bool>{});
    // One reclaim for each answered request: two on the desktop, none on the phone, where no
    // window was asked.
    EXPECT_EQ(reclaims.count(), desktop() ? 2 : 0);
}

TEST_P(ScreenFullscreenTest, AFailedWindowRequestKeepsTheFlagAndStillHandsTheKeysBack) {
    gate.open();
    requestFails = true;
    ScreenFullscreen fullscreen(services);
    QSignalSpy reclaims(&fullscreen, &ScreenFullscreen::reclaimKeysRequested);
    runTask(fullscreen.set(true));
    EXPECT_TRUE(fullscreen.on());
    EXPECT_EQ(reclaims.count(), desktop() ? 1 : 0);
}

TEST_P(ScreenFullscreenTest, OnceClosedNothingChangesAndALateAnswerReclaimsNothing) {
    ScreenFullscreen fullscreen(services);
    QSignalSpy reclaims(&fullscreen, &ScreenFullscreen::reclaimKeysRequested);
    // The gate is still shut here, so on the desktop the request is made but unanswered when the
    // close comes.
    QCoro::Task<void> pending = fullscreen.set(true);
    fullscreen.close();
    gate.open();
    runTask(std::move(pending));
    EXPECT_EQ(reclaims.count(), 0) << "the answer came after the close";
    runTask(fullscreen.set(false));
    // Still true from the first call, since the flag had changed before the close and set(false)
    // was ignored after it.
    EXPECT_TRUE(fullscreen.on()) << "a change after the close";
    EXPECT_EQ(requests.size(), desktop() ? 1 : 0);
}

TEST_P(ScreenFullscreenTest, LeavingTheWindowsFullScreenAsksOnlyOnTheDesktop) {
    gate.open();
    ScreenFullscreen fullscreen(services);
    // Closed first on purpose: leaving the window's full screen must still work after the close,
    // unlike set().
    fullscreen.close();
    fullscreen.leaveWindowFullscreen();
    settle();
    EXPECT_EQ(requests, desktop() ? QList<bool>{false} : QList<bool>{});
}

INSTANTIATE_TEST_SUITE_P(Roads, ScreenFullscreenTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& road) {
                             return std::string(road.param ? "Desktop" : "Phone");
                         });

} // namespace
