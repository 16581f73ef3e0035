// The dialogs over the screen alone: counted while open, the keys back after each one that
// ended, a failed one uncounted with its failure passed on, and one ending after the screen went
// touches nothing.

#include "app/player/screen_dialogs.h"

#include "support/gate.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using testing_support::runTask;

QCoro::Task<void> dialog(testing_support::Gate& gate, bool fails = false) {
    co_await gate.wait();
    if (fails) {
        throw std::runtime_error("picker failed");
    }
}

TEST(ScreenDialogs, EachOpenDialogIsCountedAndTheKeysComeBackAfterEach) {
    int reclaims = 0;
    ScreenDialogs dialogs([&] { ++reclaims; });
    testing_support::Gate picker;
    testing_support::Gate search;
    QCoro::Task<void> first = dialogs.run(dialog(picker));
    QCoro::Task<void> second = dialogs.run(dialog(search));
    EXPECT_EQ(dialogs.openCount(), 2);
    EXPECT_EQ(reclaims, 0);
    picker.open();
    runTask(std::move(first));
    EXPECT_EQ(dialogs.openCount(), 1);
    EXPECT_EQ(reclaims, 1);
    search.open();
    runTask(std::move(second));
    EXPECT_EQ(dialogs.openCount(), 0);
    EXPECT_EQ(reclaims, 2);
}

TEST(ScreenDialogs, AFailedDialogIsUncountedAndItsFailureGoesOn) {
    int reclaims = 0;
    ScreenDialogs dialogs([&] { ++reclaims; });
    testing_support::Gate gate;
    QCoro::Task<void> running = dialogs.run(dialog(gate, /*fails=*/true));
    gate.open();
    EXPECT_THROW(runTask(std::move(running)), std::runtime_error);
    EXPECT_EQ(dialogs.openCount(), 0);
    EXPECT_EQ(reclaims, 0);
}

TEST(ScreenDialogs, ADialogEndingAfterTheScreenWentTouchesNothing) {
    int reclaims = 0;
    auto dialogs = std::make_unique<ScreenDialogs>([&] { ++reclaims; });
    testing_support::Gate gate;
    QCoro::Task<void> running = dialogs->run(dialog(gate));
    dialogs.reset();
    gate.open();
    runTask(std::move(running));
    EXPECT_EQ(reclaims, 0);
}

} // namespace
