// The write queue every store shares: a write started while another is still open waits for its
// turn, so both land, and a refused write fails only its own caller.
//
// The second write is started from inside the first one's transaction, just before it commits:
// a store whose writes bypassed its queue would run the second one right there, inside the open
// transaction, and one of the two would be lost.

#include "app/stores/preference_keys.h"
#include "app/stores/preference_write_error.h"

#include "store_cases.h"
#include "store_test.h"

#include "support/case_name.h"

#include <optional>

namespace store_test {
namespace {

class StoreQueue : public StoreTest, public ::testing::WithParamInterface<StoreCase> {
protected:
    // Runs `first`; inside its commit starts the write of `secondId`, whose task it returns.
    // `refuseFirst` makes the store refuse the first commit.
    QCoro::Task<void> writeDuringOpenWrite(const QString& firstId, const QString& secondId,
                                           bool refuseFirst, bool& firstFailed) {
        const StoreCase& store = GetParam();
        std::optional<QCoro::Task<void>> second;
        bool secondLandedAtOnce = false;
        prefs().setFailureInjector([&](const std::vector<PreferenceWrite>&) {
            if (second) {
                return false;
            }
            second.emplace(store.write(secondId));
            secondLandedAtOnce = store.holds(secondId);
            return refuseFirst;
        });
        try {
            run(store.write(firstId));
        } catch (const PreferenceWriteError&) {
            firstFailed = true;
        }
        prefs().setFailureInjector({});
        EXPECT_TRUE(second.has_value()) << "the first write never committed";
        EXPECT_FALSE(secondLandedAtOnce) << "the second write ran inside the first";
        if (!second) {
            return []() -> QCoro::Task<void> { co_return; }();
        }
        return std::move(*second);
    }
};

TEST_P(StoreQueue, AWriteStartedWhileAnotherIsOpenWaitsForItsTurnAndBothLand) {
    const StoreCase& store = GetParam();
    bool firstFailed = false;
    auto second = writeDuringOpenWrite(QStringLiteral("http://a.example/1"),
                                       QStringLiteral("http://b.example/2"), false, firstFailed);
    EXPECT_FALSE(firstFailed);
    EXPECT_NO_THROW(run(std::move(second)));
    EXPECT_TRUE(store.holds(QStringLiteral("http://a.example/1")));
    EXPECT_TRUE(store.holds(QStringLiteral("http://b.example/2")));
}

TEST_P(StoreQueue, ARefusedWriteFailsOnlyItsOwnCallerAndTheNextOneLands) {
    const StoreCase& store = GetParam();
    bool firstFailed = false;
    auto next = writeDuringOpenWrite(QStringLiteral("http://a.example/1"),
                                     QStringLiteral("http://b.example/2"), true, firstFailed);
    EXPECT_TRUE(firstFailed);
    EXPECT_NO_THROW(run(std::move(next)));
    EXPECT_FALSE(store.holds(QStringLiteral("http://a.example/1")));
    EXPECT_TRUE(store.holds(QStringLiteral("http://b.example/2")));
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreQueue, ::testing::ValuesIn(storeCases()),
                         testing_support::CaseName{});

} // namespace
} // namespace store_test
