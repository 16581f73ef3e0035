#include "app/async/alive_guard.h"

#include "support/run_task.h"

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

TEST(AliveGuard, EveryTokenCopySeesTheGuardsEnd) {
    auto guard = std::make_unique<async::AliveGuard>();
    const async::AliveToken token = guard->token();
    const async::AliveToken copy = token;
    EXPECT_TRUE(token.alive());
    EXPECT_TRUE(copy.alive());

    guard.reset();
    const async::AliveToken copiedAfter = token;
    EXPECT_FALSE(token.alive());
    EXPECT_FALSE(copy.alive());
    EXPECT_FALSE(copiedAfter.alive());
}

TEST(AliveGuard, ADefaultTokenIsNeverAlive) {
    EXPECT_FALSE(async::AliveToken().alive());
}

struct Screen {
    int refreshes = 0;
    async::AliveGuard guard; // last, so it dies first
};

// Touches the screen after the wait only while it still exists; returns whether it did.
QCoro::Task<bool> refresh(Screen* screen) {
    const auto token = screen->guard.token();
    co_await QCoro::sleepFor(5ms);
    if (!token.alive()) {
        co_return false;
    }
    ++screen->refreshes;
    co_return true;
}

TEST(AliveGuard, ACoroutineLeavesItsScreenAloneWhenItWasDestroyedDuringTheWait) {
    auto screen = std::make_unique<Screen>();
    auto pending = refresh(screen.get());
    screen.reset();
    // ASan reports the access if the coroutine touched the destroyed screen.
    EXPECT_FALSE(testing_support::runTask(std::move(pending)));
}

TEST(AliveGuard, ACoroutineUpdatesItsScreenWhenItIsStillThere) {
    Screen screen;
    EXPECT_TRUE(testing_support::runTask(refresh(&screen)));
    EXPECT_EQ(screen.refreshes, 1);
}

} // namespace
