// The sort order and layout of the video lists as stored, read back and refused.

#include "app/library/stores/sort_preference.h"
#include "app/library/stores/view_preference.h"
#include "app/stores/preference_keys.h"
#include "app/stores/preference_write_error.h"

#include "support/case_name.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using testing_support::runTask;

struct StoredSortCase {
    const char* name;
    // A function rather than a value, because the rows store different types under the key, or
    // nothing at all.
    std::function<void(Preferences&)> store;
    LibrarySortOrder expected;
};

class SortPreferenceLoad : public ::testing::TestWithParam<StoredSortCase> {
protected:
    // SortPreference::load takes no store as argument, so the temporary preferences must be in
    // place before a test calls it. A fixture member is built before the test body runs.
    testing_support::TemporaryPreferences prefs_;
};

TEST_P(SortPreferenceLoad, ReadsTheOrderOfTheStoredNameElseDateNewest) {
    GetParam().store(prefs_.store());
    EXPECT_EQ(SortPreference::load(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SortPreferenceLoad,
    ::testing::Values(
        StoredSortCase{"Absent", [](Preferences&) {}, LibrarySortOrder::dateNewest},
        StoredSortCase{"SizeLargest",
                       [](Preferences& p) {
                           p.setString(PreferenceKeys::librarySortOrder,
                                       QStringLiteral("sizeLargest"));
                       },
                       LibrarySortOrder::sizeLargest},
        StoredSortCase{"NotAName",
                       [](Preferences& p) {
                           p.setString(PreferenceKeys::librarySortOrder, QStringLiteral("largest"));
                       },
                       LibrarySortOrder::dateNewest},
        StoredSortCase{"NameInOtherCase",
                       [](Preferences& p) {
                           // Names are matched with their case: nameAZ is an order, but NAMEAZ is
                           // not, and falls back to dateNewest.
                           p.setString(PreferenceKeys::librarySortOrder, QStringLiteral("NAMEAZ"));
                       },
                       LibrarySortOrder::dateNewest},
        StoredSortCase{"NotAText",
                       [](Preferences& p) { p.setInt(PreferenceKeys::librarySortOrder, 3); },
                       LibrarySortOrder::dateNewest}),
    testing_support::CaseName{});

class LibraryPreferencesTest : public ::testing::Test {
protected:
    testing_support::TemporaryPreferences prefs_;
};

TEST_F(LibraryPreferencesTest, SortOrderIsStoredByItsName) {
    runTask(SortPreference::save(LibrarySortOrder::durationShortest));
    // Reads the raw text under the key, since a round trip alone would also pass if the order were
    // stored as a number.
    EXPECT_EQ(prefs_->getString(PreferenceKeys::librarySortOrder),
              QStringLiteral("durationShortest"));
    EXPECT_EQ(SortPreference::load(), LibrarySortOrder::durationShortest);
}

TEST_F(LibraryPreferencesTest, LayoutIsAutomaticGridUntilStored) {
    // 0 columns stands for the automatic grid, and is also the value read when nothing is stored.
    EXPECT_EQ(ViewPreference::gridColumns(), 0);
    EXPECT_FALSE(ViewPreference::listMode());
    runTask(ViewPreference::setGridColumns(4));
    runTask(ViewPreference::setListMode(true));
    EXPECT_EQ(ViewPreference::gridColumns(), 4);
    EXPECT_TRUE(ViewPreference::listMode());
    // Checks the stored values directly as well, which fixes both the keys and the types they are
    // written with.
    EXPECT_EQ(prefs_->getInt(PreferenceKeys::libraryGridColumns), 4);
    EXPECT_EQ(prefs_->getBool(PreferenceKeys::libraryListView), true);
}

TEST_F(LibraryPreferencesTest, LayoutOfAnotherStoredTypeReadsAsTheDefault) {
    // The text "3" is not converted to a number, nor is the integer 1 below taken as true. Both
    // read as the defaults.
    prefs_->setString(PreferenceKeys::libraryGridColumns, QStringLiteral("3"));
    prefs_->setInt(PreferenceKeys::libraryListView, 1);
    prefs_->setInt(QStringLiteral("unrelated"), 1);
    EXPECT_EQ(ViewPreference::gridColumns(), 0);
    EXPECT_FALSE(ViewPreference::listMode());
    // 2^40 is 1099511627776, a stored integer of the right kind but beyond a 32-bit int, so the
    // column count reads as 0.
    prefs_->setInt(PreferenceKeys::libraryGridColumns, qint64{1} << 40);
    EXPECT_EQ(ViewPreference::gridColumns(), 0);
}

TEST_F(LibraryPreferencesTest, RefusedWritesFailAndKeepTheStoredValues) {
    // Values other than the defaults are stored first, so keeping them can be told apart from
    // falling back to dateNewest and 0.
    runTask(SortPreference::save(LibrarySortOrder::nameZA));
    runTask(ViewPreference::setGridColumns(2));
    // Returning true refuses the write, so each save below must throw from its awaited task.
    prefs_->setFailureInjector([](const std::vector<PreferenceWrite>&) { return true; });
    EXPECT_THROW(runTask(SortPreference::save(LibrarySortOrder::nameAZ)), PreferenceWriteError);
    EXPECT_THROW(runTask(ViewPreference::setGridColumns(5)), PreferenceWriteError);
    EXPECT_THROW(runTask(ViewPreference::setListMode(true)), PreferenceWriteError);
    // An empty function removes the injector again before the stored values are read.
    prefs_->setFailureInjector({});
    EXPECT_EQ(SortPreference::load(), LibrarySortOrder::nameZA);
    EXPECT_EQ(ViewPreference::gridColumns(), 2);
    // List mode was never stored successfully, so it still reads as its default.
    EXPECT_FALSE(ViewPreference::listMode());
}

} // namespace
