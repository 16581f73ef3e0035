// The write queue every store shares: writes started together all land, and a refused write
// fails only its own caller.

#include "app/stores/preference_keys.h"
#include "app/stores/preference_write_error.h"

#include "store_cases.h"
#include "store_test.h"

#include "support/case_name.h"

namespace store_test {
namespace {

class StoreQueue : public StoreTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(StoreQueue, TwoWritesStartedTogetherBothLand) {
    const StoreCase& store = GetParam();
    auto first = store.write(QStringLiteral("http://a.example/1"));
    auto second = store.write(QStringLiteral("http://b.example/2"));
    run(std::move(second));
    run(std::move(first));
    EXPECT_TRUE(store.holds(QStringLiteral("http://a.example/1")));
    EXPECT_TRUE(store.holds(QStringLiteral("http://b.example/2")));
}

TEST_P(StoreQueue, ARefusedWriteFailsOnlyItsOwnCallerAndTheNextOneLands) {
    const StoreCase& store = GetParam();
    countCommits({1});
    auto refused = store.write(QStringLiteral("http://a.example/1"));
    auto next = store.write(QStringLiteral("http://b.example/2"));
    EXPECT_THROW(run(std::move(refused)), PreferenceWriteError);
    EXPECT_NO_THROW(run(std::move(next)));
    EXPECT_FALSE(store.holds(QStringLiteral("http://a.example/1")));
    EXPECT_TRUE(store.holds(QStringLiteral("http://b.example/2")));
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreQueue, ::testing::ValuesIn(storeCases()),
                         testing_support::CaseName{});

} // namespace
} // namespace store_test
