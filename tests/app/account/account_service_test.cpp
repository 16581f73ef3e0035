/*
 * Tests the static account and cloud backup services against a fake back end held in memory. The
 * first fixture swaps the initialiser that init() runs and looks at the availability flag it
 * leaves behind. The second installs the fake with one signed-in password user, runs the service
 * tasks to their end, and compares the reasons they throw with the fake's own record of what
 * reached it. The availability flag, the back-end instance and the time limit are process-wide, so
 * TearDown resets them before the next test. The last test checks the error texts and needs no
 * fixture.
 */
#include "app/account/account_service.h"
#include "app/account/cloud_backup_service.h"
#include "app/platform/cloud_backend.h"

#include "support/fake_cloud_backend.h"
#include "support/gate.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class AccountServiceInit : public ::testing::Test {
protected:
    // An empty initialiser removes the injected one, and the flag goes back to false because both
    // are static and outlive the fixture object.
    void TearDown() override {
        AccountService::setInitializerForTesting({});
        AccountService::available = false;
    }
};

TEST_F(AccountServiceInit, WithoutBackEndConfigurationCompletesUnavailable) {
    // Starting from true proves that init() itself writes false; with false here the check below
    // would pass even if init() did nothing.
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
        // This line is never reached, but a co_return is what makes the lambda a coroutine. As a
        // coroutine it stores the exception in the task, and the exception appears only when
        // init() awaits it.
        co_return;
    });
    EXPECT_NO_THROW(testing_support::runTask(AccountService::init()));
    EXPECT_FALSE(AccountService::available);
}

} // namespace

// ---- the account actions and the cloud backup over the fake back end ----

namespace {

using testing_support::FakeCloudBackend;
using testing_support::runTask;

// Runs a task that is expected to fail and returns the reason it threw. An exception of another
// type passes through and fails the test by itself.
AccountError reasonOf(QCoro::Task<void> task) {
    try {
        runTask(std::move(task));
    } catch (const AccountException& error) {
        return error.reason;
    }
    // The failure is recorded separately because the unknown returned next is also a valid
    // expected reason: a task that wrongly succeeds would otherwise satisfy a check for unknown.
    ADD_FAILURE() << "no AccountException";
    return AccountError::unknown;
}

class AccountActions : public ::testing::Test {
protected:
    // The flag is set directly, without init(), so these tests depend only on the fake. The
    // signed-in user has the id u1, which is also the key of its backup document.
    void SetUp() override {
        AccountService::available = true;
        CloudBackend::setInstance(&backend);
        backend.signIn({QStringLiteral("u1"),
                        QStringLiteral("ann@example.org"),
                        QStringLiteral("secret1"),
                        true,
                        {QStringLiteral("password")}});
    }
    void TearDown() override {
        // The service holds a plain pointer to the fixture's member, so it is cleared here, before
        // the fake is destroyed.
        CloudBackend::setInstance(nullptr);
        AccountService::available = false;
        CloudBackupService::setTimeLimitForTesting(std::nullopt);
    }
    FakeCloudBackend backend;
};

TEST_F(AccountActions, WithoutTheBackEndEveryActionIsUnavailableAndNobodyIsSignedIn) {
    AccountService::available = false;
    EXPECT_EQ(AccountService::email(), std::nullopt);
    EXPECT_FALSE(AccountService::hasPassword());
    EXPECT_EQ(AccountService::changes(), nullptr);
    EXPECT_EQ(reasonOf(AccountService::signOut()), AccountError::unavailable);
    EXPECT_EQ(reasonOf(AccountService::logIn(QStringLiteral("a@b.c"), QStringLiteral("secret1"))),
              AccountError::unavailable);
    EXPECT_EQ(reasonOf(AccountService::signUp(QStringLiteral("a@b.c"), QStringLiteral("secret1"))),
              AccountError::unavailable);
    EXPECT_EQ(reasonOf(AccountService::sendPasswordReset(QStringLiteral("a@b.c"))),
              AccountError::unavailable);
    EXPECT_EQ(reasonOf(CloudBackupService::deleteBackup()), AccountError::unavailable);
    // The user from SetUp is still signed in on the fake, so the signOut() above was refused
    // before it touched the back end.
    EXPECT_TRUE(backend.account.has_value()) << "nothing reached the back end";
    EXPECT_FALSE(backend.registered.has_value()) << "nothing reached the back end";
    EXPECT_TRUE(backend.resetsSent.isEmpty()) << "nothing reached the back end";
}

TEST_F(AccountActions, ASignUpWhoseVerificationMailFailsStillSignsIn) {
    // The user from SetUp has to go first, so that the uid checked below can only come from the
    // sign-up.
    backend.signOutNow();
    backend.verificationFailure = QStringLiteral("too-many-requests");
    runTask(AccountService::signUp(QStringLiteral("new@example.org"), QStringLiteral("secret2")));
    EXPECT_EQ(AccountService::uid(), QStringLiteral("new-user"));
    EXPECT_EQ(AccountService::email(), QStringLiteral("new@example.org"));
    // The mail failed, yet signUp() threw nothing: runTask would have passed an exception on and
    // ended the test.
    EXPECT_EQ(backend.verificationsSent, 0);

    backend.verificationFailure.clear();
    backend.signOutNow();
    // The address is still registered after signing out, so the second sign-up reports the
    // duplicate and not the one-letter password.
    EXPECT_EQ(
        reasonOf(AccountService::signUp(QStringLiteral("new@example.org"), QStringLiteral("x"))),
        AccountError::emailInUse);
    EXPECT_EQ(
        reasonOf(AccountService::logIn(QStringLiteral("new@example.org"), QStringLiteral("wrong"))),
        AccountError::wrongCredentials);
    EXPECT_FALSE(AccountService::uid());
    // Addresses and passwords go as given, untrimmed.
    EXPECT_EQ(reasonOf(AccountService::logIn(QStringLiteral(" new@example.org"),
                                             QStringLiteral("secret2"))),
              AccountError::wrongCredentials);
    runTask(AccountService::logIn(QStringLiteral("new@example.org"), QStringLiteral("secret2")));
    EXPECT_EQ(AccountService::uid(), QStringLiteral("new-user"));
    runTask(AccountService::sendPasswordReset(QStringLiteral("new@example.org")));
    EXPECT_EQ(backend.resetsSent, QStringList{QStringLiteral("new@example.org")});
}

TEST_F(AccountActions, AuthenticationCodesMapToReasons) {
    const std::pair<const char*, AccountError> table[] = {
        {"invalid-email", AccountError::invalidEmail},
        {"invalid-credential", AccountError::wrongCredentials},
        {"wrong-password", AccountError::wrongCredentials},
        {"user-not-found", AccountError::wrongCredentials},
        {"user-disabled", AccountError::wrongCredentials},
        {"email-already-in-use", AccountError::emailInUse},
        {"weak-password", AccountError::weakPassword},
        {"network-request-failed", AccountError::network},
        {"too-many-requests", AccountError::tooManyRequests},
        {"operation-not-allowed", AccountError::unavailable},
        {"something-new", AccountError::unknown},
    };
    // sendVerification() only serves to carry the code through the mapping. Each turn overwrites
    // the previous failure, and the last entry is a code the mapping has no case for, which falls
    // back to unknown.
    for (const auto& [code, reason] : table) {
        backend.authFailure = QString::fromLatin1(code);
        EXPECT_EQ(reasonOf(AccountService::sendVerification()), reason) << code;
    }
}

TEST_F(AccountActions, PasswordProvidersDecideHasPassword) {
    EXPECT_TRUE(AccountService::hasPassword());
    // The providers are changed on the fake in place, so hasPassword() has to read the current
    // account on each call. One password provider among several is enough.
    backend.account->providerIds = {QStringLiteral("password"), QStringLiteral("google.com")};
    EXPECT_TRUE(AccountService::hasPassword());
    backend.account->providerIds = {QStringLiteral("google.com")};
    EXPECT_FALSE(AccountService::hasPassword());
}

TEST_F(AccountActions, AWrongCurrentPasswordChangesNothing) {
    EXPECT_EQ(reasonOf(AccountService::changePassword(QStringLiteral("nope"),
                                                      QStringLiteral("another1"))),
              AccountError::wrongCredentials);
    EXPECT_EQ(backend.account->password, QStringLiteral("secret1"));
    // The same call with the right current password goes through, which shows that the refusal
    // above came from that password and not from the new one.
    runTask(AccountService::changePassword(QStringLiteral("secret1"), QStringLiteral("another1")));
    EXPECT_EQ(backend.account->password, QStringLiteral("another1"));
}

TEST_F(AccountActions, DeletingRemovesTheBackupThenTheAccount) {
    backend.documents.insert(QStringLiteral("u1"), {QStringLiteral("{}"), backend.serverTime});
    EXPECT_TRUE(runTask(AccountService::deleteAccount(QStringLiteral("secret1"))));
    // These two lists don't record which deletion came first. The order shows in
    // ABackupThatCannotBeDeletedKeepsTheAccount, where a failing store leaves the user undeleted.
    EXPECT_EQ(backend.deletedDocuments, QStringList{QStringLiteral("u1")});
    EXPECT_EQ(backend.deletedUsers, QStringList{QStringLiteral("u1")});
}

TEST_F(AccountActions, ACancelledGoogleChooserDeletesNothing) {
    backend.account->providerIds = {QStringLiteral("google.com")};
    backend.googleCancels = true;
    // Cancelling is reported as false and not as an exception, so callers can tell it from a
    // failure. No password is passed because the account has only the Google provider.
    EXPECT_FALSE(runTask(AccountService::deleteAccount(std::nullopt)));
    EXPECT_TRUE(backend.deletedUsers.isEmpty());
    EXPECT_TRUE(backend.deletedDocuments.isEmpty());
}

TEST_F(AccountActions, ABackupThatCannotBeDeletedKeepsTheAccount) {
    backend.storeFailure = QStringLiteral("unavailable");
    // Written out because reasonOf() takes a task without a result, while deleteAccount() yields a
    // bool.
    try {
        runTask(AccountService::deleteAccount(QStringLiteral("secret1")));
        ADD_FAILURE() << "no failure";
    } catch (const AccountException& error) {
        // The store's code "unavailable" means network here; it is not AccountError::unavailable,
        // which stands for a missing back end.
        EXPECT_EQ(error.reason, AccountError::network);
    }
    EXPECT_TRUE(backend.deletedUsers.isEmpty());
}

TEST_F(AccountActions, TheBackupsSizeLimitAndFields) {
    // The limit counts UTF-8 bytes: 500,000 two-byte characters are at it, one more is over,
    // though as UTF-16 units both are far below.
    const QString twoByte(u'\u00e9');
    const QString atLimit = twoByte.repeated(CloudBackupService::kMaxBytes / 2);
    runTask(CloudBackupService::upload(atLimit));
    EXPECT_EQ(backend.writes, 1);
    // One more character adds two bytes: 1,000,002 against a limit of 1,000,000.
    EXPECT_EQ(reasonOf(CloudBackupService::upload(atLimit + twoByte)), AccountError::unknown);
    // One-byte characters test the limit to the exact byte: kMaxBytes + 1 is refused here and
    // kMaxBytes is accepted below.
    EXPECT_EQ(
        reasonOf(CloudBackupService::upload(QString(CloudBackupService::kMaxBytes + 1, u'x'))),
        AccountError::unknown);
    // Still one write, so both oversized texts were refused before they reached the store.
    EXPECT_EQ(backend.writes, 1);
    runTask(CloudBackupService::upload(QString(CloudBackupService::kMaxBytes, u'x')));
    EXPECT_EQ(backend.writes, 2);
    // The time comes from the stored document, as the fake's server stamped it.
    EXPECT_EQ(runTask(CloudBackupService::lastBackup()), backend.serverTime);
    // A document whose text field is of another kind reads as no backup.
    backend.documents[QStringLiteral("u1")].json.reset();
    EXPECT_EQ(runTask(CloudBackupService::download()), std::nullopt);
    backend.documents.clear();
    EXPECT_EQ(runTask(CloudBackupService::lastBackup()), std::nullopt);
}

TEST_F(AccountActions, StoreCodesAndTheTimeLimitMapToReasons) {
    const std::pair<const char*, AccountError> table[] = {
        {"unavailable", AccountError::network},
        {"deadline-exceeded", AccountError::network},
        {"resource-exhausted", AccountError::tooManyRequests},
        {"permission-denied", AccountError::unknown},
    };
    for (const auto& [code, reason] : table) {
        backend.storeFailure = QString::fromLatin1(code);
        EXPECT_EQ(reasonOf(CloudBackupService::deleteBackup()), reason) << code;
    }
    // Has to be cleared, or the upload below would fail with the last table entry's code instead
    // of running into the time limit.
    backend.storeFailure.clear();
    testing_support::Gate stalled;
    backend.backupGate = &stalled;
    // The closed gate holds the store's answer back, so the 50 ms limit ends the wait and is
    // reported as a network failure.
    CloudBackupService::setTimeLimitForTesting(std::chrono::milliseconds(50));
    EXPECT_EQ(reasonOf(CloudBackupService::upload(QStringLiteral("{}"))), AccountError::network);
    // The request was not withdrawn: it lands once the store answers.
    stalled.open();
    // Waiting for the write also keeps the local gate alive until the pending request has passed
    // through it.
    EXPECT_TRUE(testing_support::waitUntil([&] { return backend.writes == 1; }));
}

TEST(AccountErrorMessages, EveryReasonHasItsText) {
    const std::pair<AccountError, const char16_t*> table[] = {
        {AccountError::invalidEmail, u"That email address isn't valid"},
        {AccountError::wrongCredentials, u"Wrong email or password"},
        {AccountError::emailInUse, u"An account with that email already exists"},
        {AccountError::weakPassword, u"Password is too weak — use at least 6 characters"},
        {AccountError::network, u"No connection — check your internet and try again"},
        {AccountError::tooManyRequests, u"Too many attempts — try again later"},
        {AccountError::unavailable, u"Accounts aren't available yet"},
        {AccountError::unknown, u"Something went wrong — try again"},
    };
    for (const auto& [reason, text] : table) {
        EXPECT_EQ(accountErrorMessage(reason), QString::fromUtf16(text));
    }
    // The password variant replaces the wrong-credentials text, as no email is entered there; the
    // network reason keeps the common text.
    EXPECT_EQ(passwordErrorMessage(AccountError::wrongCredentials),
              QStringLiteral("Wrong password"));
    EXPECT_EQ(passwordErrorMessage(AccountError::network),
              accountErrorMessage(AccountError::network));
    EXPECT_EQ(accountErrorName(AccountError::tooManyRequests),
              QStringLiteral("AccountError.tooManyRequests"));
}

} // namespace
