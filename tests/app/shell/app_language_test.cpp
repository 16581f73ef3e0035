// The interface language: English whatever is stored, and the catalogue reset to English.
#include "app/l10n/app_strings_en.h"
#include "app/shell/app_language.h"
#include "app/stores/shell_preference_keys.h"

#include "support/case_name.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct StoredLanguageCase {
    const char* name;
    // With no value here the key is left unset, so the load runs without anything stored.
    std::optional<PreferenceValue> stored;
};

class AppLanguageLoad : public ::testing::TestWithParam<StoredLanguageCase> {
protected:
    // Part of the fixture, so it is built anew for each case and is in place before the test body
    // stores or loads anything.
    testing_support::TemporaryPreferences preferences_;
};

TEST_P(AppLanguageLoad, LeavesEnglish) {
    if (GetParam().stored) {
        ASSERT_TRUE(preferences_->set(shell_keys::appLanguage, *GetParam().stored));
    }
    // The task is run to its end, so the checks below see the finished state that load() left for
    // the stored value.
    testing_support::runTask(AppLanguage::load());
    EXPECT_EQ(AppLanguage::locale().language(), QLocale::English);
    // Compares addresses: the current catalogue must be the English instance itself, not another
    // one with equal texts.
    EXPECT_EQ(&AppStrings::current(), &AppStringsEn::instance());
}

// The rows go from an absent key over codes and text that is no code to a value that is not text,
// the integer 7.
INSTANTIATE_TEST_SUITE_P(
    StoredValues, AppLanguageLoad,
    ::testing::Values(StoredLanguageCase{"nothingStored", std::nullopt},
                      StoredLanguageCase{"english", QStringLiteral("en")},
                      StoredLanguageCase{"englishThreeLetterCode", QStringLiteral("eng")},
                      StoredLanguageCase{"anotherLanguage", QStringLiteral("de")},
                      StoredLanguageCase{"legacyAliasOfAnotherLanguage", QStringLiteral("iw")},
                      StoredLanguageCase{"emptyText", QString()},
                      StoredLanguageCase{"notACode", QStringLiteral("klingon!")},
                      StoredLanguageCase{"anotherType", qint64(7)}),
    testing_support::CaseName{});

TEST(AppLanguage, OnlyEnglishIsSupported) {
    ASSERT_EQ(AppLanguage::supportedLocales().size(), 1);
    EXPECT_EQ(AppLanguage::supportedLocales().front().language(), QLocale::English);
    EXPECT_EQ(AppLanguage::supported(QLocale(QLocale::English, QLocale::Australia)).language(),
              QLocale::English);
    EXPECT_EQ(AppLanguage::supported(QLocale(QLocale::French)).language(), QLocale::English);
}

} // namespace
