// The account page's state over the fake back end: which request each entry makes, the error
// line for each refusal (accounts unavailable included), the page closing on success, and the
// masking that a mode switch restores.
#include "app/account/account_screen_state.h"
#include "app/account/account_service.h"
#include "app/look/snackbars.h"
#include "app/platform/cloud_backend.h"

#include "support/fake_cloud_backend.h"
#include "support/run_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using testing_support::FakeCloudBackend;
using testing_support::runTask;

// The back end pointer and the availability flag are process-wide, so each test sets them on entry
// and puts them back on exit. The members start fresh, because the framework builds a new fixture
// object for every test.
class AccountScreenStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        AccountService::available = true;
        CloudBackend::setInstance(&backend);
        backend.registered = FakeCloudBackend::Account{
            u"u1"_s, u"ann@example.org"_s, u"secret1"_s, true, {u"password"_s}};
        // Snackbars is a singleton that outlives the fixture, and the lambda captures this. Using
        // receiver as the context object ends the connection when the fixture is destroyed, so a
        // later message cannot reach a dead shown list.
        QObject::connect(&Snackbars::instance(), &Snackbars::message, &receiver,
                         [this](const QString& text) { shown.append(text); });
    }
    void TearDown() override {
        // This runs before the members are destroyed, so the global pointer never refers to a dead
        // backend.
        CloudBackend::setInstance(nullptr);
        AccountService::available = false;
    }

    FakeCloudBackend backend;
    QObject receiver;
    QStringList shown;
};

TEST_F(AccountScreenStateTest, EachEntryAndItsOutcome) {
    struct Case {
        const char* name;
        bool available;
        bool signUp;
        // A non-empty failure is the code the fake is told to refuse with; empty forces no
        // refusal.
        QString email, password, failure;
        QString error;
        bool closes;
    };
    // The row order matters: the successful row comes last, and the signed-in address is read
    // after the loop. The "disabled" and "too many" rows use the registered password, so their
    // errors must come from the failure code and not from a mismatch.
    const Case cases[] = {
        {"spaces only",
         true,
         false,
         u"  \t"_s,
         u"secret1"_s,
         {},
         u"Enter your email and password"_s,
         false},
        {"no password",
         true,
         true,
         u"ann@example.org"_s,
         {},
         {},
         u"Enter your email and password"_s,
         false},
        {"wrong", true, false, u"ann@example.org"_s, u"nope"_s, u"invalid-credential"_s,
         u"Wrong email or password"_s, false},
        {"disabled", true, false, u"ann@example.org"_s, u"secret1"_s, u"user-disabled"_s,
         u"Wrong email or password"_s, false},
        {"too many", true, false, u"ann@example.org"_s, u"secret1"_s, u"too-many-requests"_s,
         u"Too many attempts — try again later"_s, false},
        {"weak", true, true, u"new@example.org"_s, u"five5"_s, u"weak-password"_s,
         u"Password is too weak — use at least 6 characters"_s, false},
        {"unavailable",
         false,
         false,
         u"ann@example.org"_s,
         u"secret1"_s,
         {},
         u"Accounts aren't available yet"_s,
         false},
        {"right", true, false, u" ann@example.org "_s, u"secret1"_s, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AccountService::available = c.available;
        // Assigned on every row, even when empty, so one row's refusal does not carry over into
        // the next.
        backend.authFailure = c.failure;
        // A new state per row keeps an earlier error or mode from satisfying the checks, while the
        // back end and the service are shared by all rows.
        AccountScreenState state;
        state.setSignUp(c.signUp);
        // The spy counts only signals emitted after it is built, so it has to precede the
        // submission.
        QSignalSpy closed(&state, &AccountScreenState::done);
        runTask(state.submitting(c.email, c.password));
        EXPECT_EQ(state.error(), c.error);
        EXPECT_FALSE(state.busy());
        EXPECT_EQ(closed.size(), c.closes ? 1 : 0);
    }
    // Only the right entry signed in, with the address trimmed and the password as typed.
    EXPECT_EQ(AccountService::email(), u"ann@example.org"_s);
}

TEST_F(AccountScreenStateTest, TheResetMailNeedsAnAddress) {
    AccountScreenState state;
    runTask(state.resetting(u"   "_s));
    EXPECT_EQ(state.error(), u"Enter your email first"_s);
    EXPECT_TRUE(shown.isEmpty());
    // The same state is reused, so the empty error afterwards also proves that a successful
    // request clears the earlier message. The single entry in resetsSent shows that the blank
    // address sent nothing.
    runTask(state.resetting(u" ann@example.org"_s));
    EXPECT_EQ(state.error(), QString());
    EXPECT_EQ(shown, QStringList{u"Password reset link sent to ann@example.org"_s});
    EXPECT_EQ(backend.resetsSent, QStringList{u"ann@example.org"_s});
}

// Masked in both modes at first; the eye shows the password; a mode switch masks it again, clears
// the error and leaves a running request alone.
TEST_F(AccountScreenStateTest, TheMaskingAndTheModeSwitch) {
    for (bool signUp : {true, false}) {
        AccountScreenState state;
        state.setSignUp(signUp);
        EXPECT_FALSE(state.showPassword());
        state.togglePassword();
        EXPECT_TRUE(state.showPassword());
        // Submitting two empty fields is a simple way to get an error. The assertion after it
        // matters, since otherwise the final check for an empty error could pass without the
        // switch clearing anything.
        runTask(state.submitting(QString(), QString()));
        ASSERT_FALSE(state.error().isEmpty());
        state.switchMode();
        EXPECT_EQ(state.signUp(), !signUp);
        EXPECT_FALSE(state.showPassword());
        EXPECT_EQ(state.error(), QString());
    }
}

} // namespace
