#include "app/account/account_service.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class AccountServiceInit : public ::testing::Test {
protected:
    void TearDown() override {
        AccountService::setInitializerForTesting({});
        AccountService::available = false;
    }
};

TEST_F(AccountServiceInit, WithoutBackEndConfigurationCompletesUnavailable) {
    AccountService::available = true;
    testing_support::runTask(AccountService::init());
    EXPECT_FALSE(AccountService::available);
    // Nobody can be signed in then: the PIN dialog offers no recovery.
    EXPECT_FALSE(AccountService::uid().has_value());
}

TEST_F(AccountServiceInit, ABackEndThatInitialisesMakesAccountsAvailable) {
    AccountService::setInitializerForTesting([]() -> QCoro::Task<void> { co_return; });
    testing_support::runTask(AccountService::init());
    EXPECT_TRUE(AccountService::available);
}

TEST_F(AccountServiceInit, ABackEndThatThrowsLeavesAccountsUnavailableWithoutFailing) {
    AccountService::setInitializerForTesting([]() -> QCoro::Task<void> {
        throw std::runtime_error("network down");
        co_return;
    });
    EXPECT_NO_THROW(testing_support::runTask(AccountService::init()));
    EXPECT_FALSE(AccountService::available);
}

} // namespace
