/*
 * Checks how stored stream progress is read and kept. Raw JSON text is put under the
 * streamProgress key, then the store reads it back or saves into it, and the result is compared. A
 * member that cannot be read as a pair counts as no progress but stays in storage when another
 * address is saved.
 */
#include "app/stores/preference_keys.h"
#include "app/network/stream_progress_store.h"

#include "store_test.h"

#include "support/case_name.h"

namespace store_test {
namespace {

class StreamProgressTest : public StoreTest {
protected:
    // Addresses whose alphabetical order is the reverse of their save order.
    static QString address(int n) { return QStringLiteral("http://host/%1").arg(999 - n); }
};

struct PairCase {
    const char* name;
    const char* member;
    std::optional<StreamProgress> expected;
};

class StreamProgressMember : public StreamProgressTest,
                             public ::testing::WithParamInterface<PairCase> {};

TEST_P(StreamProgressMember, IsProgressOnlyWhenItIsTwoIntegers) {
    // The member is spliced in as raw JSON, so its exact spelling reaches the parser: [5,10] gives
    // StreamProgress{5, 10}, while [5.0,10] gives nullopt because 5.0 is a fraction in form though
    // whole in value.
    setText(PreferenceKeys::streamProgress,
            (std::string(R"({"http://a":)") + GetParam().member + "}").c_str());
    EXPECT_EQ(StreamProgressStore::progressFor(QStringLiteral("http://a")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Members, StreamProgressMember,
                         ::testing::Values(PairCase{"TwoIntegers", "[5,10]", StreamProgress{5, 10}},
                                           PairCase{"OneInteger", "[5]", std::nullopt},
                                           PairCase{"IntegerAndText", R"([5,"10"])", std::nullopt},
                                           PairCase{"ThreeIntegers", "[5,10,15]", std::nullopt},
                                           PairCase{"AFraction", "[5.0,10]", std::nullopt},
                                           PairCase{"AnObject", R"({"p":5})", std::nullopt}),
                         testing_support::CaseName{});

TEST_F(StreamProgressTest, AMemberThatIsNotAPairSurvivesUntilTheCapPushesItOut) {
    setText(PreferenceKeys::streamProgress, R"({"http://odd":"x"})");
    run(StreamProgressStore::save(address(0), 1, 2));
    // Saving another address rewrites the object, and the text "x" has to be carried over as it
    // was.
    EXPECT_EQ(stored(PreferenceKeys::streamProgress)["http://odd"], "x");
    EXPECT_FALSE(prefs().contains(PreferenceKeys::streamProgress + PreferenceKeys::damagedSuffix));
}

} // namespace
} // namespace store_test
