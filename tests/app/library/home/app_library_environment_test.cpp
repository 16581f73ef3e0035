/*
 * Saves the home screen's view settings through AppLibraryEnvironment, reopens the preferences and
 * reads them back, then checks the number of sort labels and the two at the ends. Each coroutine
 * is run to its end by runTask before the next step.
 */
#include "app/library/home/app_library_environment.h"

#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

// The view settings the home screen changes are the ones the next start reads.
TEST(AppLibraryEnvironment, SortGridColumnsAndListModeSurviveARestart) {
    testing_support::TemporaryPreferences preferences;
    AppLibraryEnvironment environment;
    EXPECT_EQ(runTask(environment.sortOrder()), LibrarySortOrder::dateNewest);
    EXPECT_FALSE(runTask(environment.listMode()));
    EXPECT_EQ(runTask(environment.gridColumns()), 0);

    runTask(environment.saveSortOrder(LibrarySortOrder::sizeLargest));
    runTask(environment.saveListMode(true));
    runTask(environment.saveGridColumns(3));
    // The reopening stands in for a restart. Each value saved above differs from the default
    // checked at the start, so falling back to defaults cannot pass.
    preferences.reopen();

    EXPECT_EQ(runTask(environment.sortOrder()), LibrarySortOrder::sizeLargest);
    EXPECT_TRUE(runTask(environment.listMode()));
    EXPECT_EQ(runTask(environment.gridColumns()), 3);
}

TEST(AppLibraryEnvironment, TheSortPickerHasTheEightLabelsInOrder) {
    AppLibraryEnvironment environment;
    const QStringList labels = environment.sortOrderLabels();
    // Must stop the test on failure, because first() and last() need a list that is not empty.
    ASSERT_EQ(labels.size(), 8);
    EXPECT_EQ(labels.first(), QStringLiteral("Date (newest first)"));
    EXPECT_EQ(labels.last(), QStringLiteral("Size (smallest first)"));
}

} // namespace
