// The REST back end against the real authentication emulator: signing up with the verification
// mail, signing in, the password reset, changing the password, deleting the account, the session
// kept across a restart with its token renewed, and the service's error answers as codes.

#include "app/account/account_service.h"
#include "app/platform/cloud_config.h"
#include "app/platform/rest_cloud_backend.h"

#include "support/auth_emulator.h"
#include "support/auth_emulator_test.h"
#include "support/fake_credential_store.h"
#include "support/fake_http_server.h"
#include "support/run_task.h"

#include <QLoggingCategory>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using testing_support::AuthEmulator;
using testing_support::FakeCredentialStore;
using testing_support::FakeHttpServer;

namespace {

// Drives the REST back end, alone or through the account service, against a running authentication
// emulator, with a fake HTTP server as the document store. The fixture builds the back end over a
// fake credential store, which outlives any single back end, so building a second one over it acts
// as a restart of the program. Tests run each task to its end with run and turn refusals into
// codes with codeOf, then compare the user, the stored secrets, the mail codes held by the
// emulator and the requests that reached the store.
constexpr std::chrono::seconds kCallLimit{60};

// Blocks until the task is done, within the limit above, and returns its result. An exception of
// the task comes out here, which codeOf and the catch blocks of the tests rely on.
template <typename T> T run(QCoro::Task<T> task) {
    return testing_support::runTask(std::move(task), kCallLimit);
}
inline void run(QCoro::Task<void> task) {
    testing_support::runTask(std::move(task), kCallLimit);
}

// The code of the back end's authentication failure, or "none".
QString codeOf(QCoro::Task<void> task) {
    // Only the back end's own authentication error becomes a code; another exception passes
    // through and fails the test instead of looking like a refusal.
    try {
        run(std::move(task));
    } catch (const CloudAuthError& error) {
        return error.code;
    }
    return u"none"_s;
}

// A loopback port nobody listens on, so connections are refused at once: port 1 is privileged
// and no test binds it (a port released by a test could be taken by another test's peer).
QUrl closedHost() {
    return QUrl(u"http://127.0.0.1:1"_s);
}

// The back end is declared after the credentials and the store it works with, so it is destroyed
// before them.
class EmulatedAccounts : public testing_support::AuthEmulatorTest {
protected:
    void SetUp() override {
        // Stops here when the base could not set up, since makeBackend dereferences the emulator.
        ASSERT_NO_FATAL_FAILURE(AuthEmulatorTest::SetUp());
        // The document store answers every deletion (account deletion removes the backup).
        store.setHandler([](const testing_support::HttpRequest&) {
            testing_support::HttpAnswer answer;
            answer.body = "{}";
            answer.headers = {{"Content-Type", "application/json"}};
            return answer;
        });
        backend = makeBackend();
    }
    void TearDown() override {
        // Runs before the members are destroyed, so the global instance is cleared while the back
        // end still exists. Tests that never set it are unaffected.
        CloudBackend::setInstance(nullptr);
        AccountService::available = false;
    }

    // Each call gives a back end with no user in memory, over the same emulator, store and
    // credentials.
    std::unique_ptr<RestCloudBackend> makeBackend() {
        return std::make_unique<RestCloudBackend>(configFor(emulator->host(), store.url()),
                                                  credentials);
    }
    // The backend as the account service's client.
    void useThroughAccountService() {
        // Hands over the raw pointer of the current back end. A test that replaces backend
        // afterwards would have to call this again.
        CloudBackend::setInstance(backend.get());
        AccountService::available = true;
    }

    FakeCredentialStore credentials;
    FakeHttpServer store;
    std::unique_ptr<RestCloudBackend> backend;
    const QString address = u"reader@example.com"_s;
};

TEST_F(EmulatedAccounts, SignUpSignsInAndTheVerificationMailVerifiesTheAddress) {
    // Connected before the sign-up, so the counts below cover every change from the first one on.
    QSignalSpy changes(backend.get(), &CloudBackend::userChanged);
    run(backend->createUser(address, u"first-secret"_s));
    const std::optional<CloudUser> user = backend->currentUser();
    ASSERT_TRUE(user);
    EXPECT_FALSE(user->uid.isEmpty());
    EXPECT_EQ(user->email, address);
    EXPECT_FALSE(user->emailVerified);
    EXPECT_EQ(user->providerIds, QStringList{u"password"_s});
    EXPECT_EQ(changes.count(), 1);
    // The session is kept in the credential store, and only there.
    EXPECT_FALSE(credentials.secrets.value(QString::fromLatin1(RestCloudBackend::kRefreshTokenKey))
                     .isEmpty());

    // Creating the user at this level sends no mail; the account service's signUp is what adds
    // that step, as a later test shows.
    EXPECT_TRUE(emulator->lastOobCode(address, u"VERIFY_EMAIL"_s).isEmpty());
    run(backend->sendVerification());
    const QString code = emulator->lastOobCode(address, u"VERIFY_EMAIL"_s);
    ASSERT_FALSE(code.isEmpty());
    // The user follows the mail's link.
    EXPECT_EQ(emulator
                  ->call("POST", u"/identitytoolkit.googleapis.com/v1/accounts:update?key=k"_s,
                         {{u"oobCode"_s, code}})
                  .status,
              200);
    // The user held here is a local copy: the server has verified the address, but the copy
    // changes only on reload.
    EXPECT_FALSE(backend->currentUser()->emailVerified);
    run(backend->reloadUser());
    EXPECT_TRUE(backend->currentUser()->emailVerified);
    // One change for the sign-up and one for the reload; sending the mail and following the link
    // added none.
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(EmulatedAccounts, SignInRightAndWrongAndSignOut) {
    run(backend->createUser(address, u"first-secret"_s));
    // Kept as a copy, because the user is gone after the sign-out; the last check needs it to show
    // that the same account came back.
    const QString uid = backend->currentUser()->uid;
    run(backend->signOut());
    EXPECT_FALSE(backend->currentUser());
    EXPECT_TRUE(credentials.secrets.isEmpty());

    EXPECT_EQ(codeOf(backend->signInWithPassword(address, u"wrong-secret"_s)),
              u"invalid-credential");
    // A refused sign-in must not leave a half-made user behind.
    EXPECT_FALSE(backend->currentUser());
    run(backend->signInWithPassword(address, u"first-secret"_s));
    ASSERT_TRUE(backend->currentUser());
    EXPECT_EQ(backend->currentUser()->uid, uid);
}

// The account service's own road over the real service: the sign-up mails the verification,
// and its refusals read as the reasons the screens show.
TEST_F(EmulatedAccounts, TheAccountServiceSignsUpAndInOverTheService) {
    useThroughAccountService();
    run(AccountService::signUp(address, u"first-secret"_s));
    EXPECT_EQ(AccountService::email(), address);
    EXPECT_TRUE(AccountService::hasPassword());
    EXPECT_FALSE(emulator->lastOobCode(address, u"VERIFY_EMAIL"_s).isEmpty());
    run(AccountService::signOut());
    EXPECT_FALSE(AccountService::uid());

    // Returns unknown when nothing is thrown. No check below expects that value, so a call that
    // wrongly succeeds fails its check.
    const auto reasonOf = [](QCoro::Task<void> task) {
        try {
            run(std::move(task));
        } catch (const AccountException& error) {
            return error.reason;
        }
        return AccountError::unknown;
    };
    EXPECT_EQ(reasonOf(AccountService::logIn(address, u"wrong-secret"_s)),
              AccountError::wrongCredentials);
    EXPECT_EQ(reasonOf(AccountService::signUp(address, u"other-secret"_s)),
              AccountError::emailInUse);
    EXPECT_EQ(reasonOf(AccountService::signUp(u"x@example.com"_s, u"12"_s)),
              AccountError::weakPassword);
    EXPECT_EQ(reasonOf(AccountService::logIn(u"not an address"_s, u"first-secret"_s)),
              AccountError::invalidEmail);
    run(AccountService::sendPasswordReset(address));
    EXPECT_FALSE(emulator->lastOobCode(address, u"PASSWORD_RESET"_s).isEmpty());
    // Asking for a reset changes nothing by itself: until the mailed code is used, the old
    // password still signs in.
    run(AccountService::logIn(address, u"first-secret"_s));
    EXPECT_EQ(AccountService::email(), address);
}

// The service's own answers, as the codes the account service maps.
TEST_F(EmulatedAccounts, ErrorAnswersBecomeCodes) {
    run(backend->createUser(address, u"first-secret"_s));
    const QString uid = backend->currentUser()->uid;
    run(backend->signOut());
    const QUrl deadHost = closedHost();

    // One refused call and the code expected for it; the name tells in a failure message which row
    // it was.
    struct Case {
        const char* name;
        // A function rather than a ready task, because a QCoro task starts running as soon as it
        // is created; stored tasks would all start together while the table is built.
        std::function<QCoro::Task<void>(RestCloudBackend&)> action;
        QString code;
    };
    const Case cases[] = {
        {"the address already has an account",
         [&](RestCloudBackend& b) { return b.createUser(address, u"other-secret"_s); },
         u"email-already-in-use"_s},
        {"a wrong password",
         [&](RestCloudBackend& b) { return b.signInWithPassword(address, u"nope-nope"_s); },
         u"invalid-credential"_s},
        {"an address without an account",
         [](RestCloudBackend& b) {
             // An unknown address has its own code, unlike a wrong password for a known one.
             return b.signInWithPassword(u"nobody@example.com"_s, u"whatever"_s);
         },
         u"user-not-found"_s},
        {"a password too short",
         [](RestCloudBackend& b) { return b.createUser(u"new@example.com"_s, u"123"_s); },
         u"weak-password"_s},
        {"not an address",
         [](RestCloudBackend& b) { return b.createUser(u"not an address"_s, u"long-enough"_s); },
         u"invalid-email"_s},
        {"a reset for an address without an account",
         [](RestCloudBackend& b) { return b.sendPasswordReset(u"nobody@example.com"_s); },
         u"user-not-found"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codeOf(c.action(*backend)), c.code) << c.name;
        // Nobody is signed in before the table, and a refusal must keep it so; each row therefore
        // starts from the same state.
        EXPECT_FALSE(backend->currentUser()) << c.name;
    }

    // The password used next is the right one, so the code can only come from the account being
    // disabled.
    emulator->disableUser(uid);
    EXPECT_EQ(codeOf(backend->signInWithPassword(address, u"first-secret"_s)), u"user-disabled");

    // A separate back end whose service address refuses connections: the failure arises before any
    // answer exists and still has to arrive as a code.
    RestCloudBackend unreachable(configFor(deadHost, store.url()), credentials);
    EXPECT_EQ(codeOf(unreachable.signInWithPassword(address, u"first-secret"_s)),
              u"network-request-failed");
}

TEST_F(EmulatedAccounts, ThePasswordResetMailSetsANewPassword) {
    run(backend->createUser(address, u"first-secret"_s));
    run(backend->signOut());
    run(backend->sendPasswordReset(address));
    const QString code = emulator->lastOobCode(address, u"PASSWORD_RESET"_s);
    ASSERT_FALSE(code.isEmpty());
    // Plays the part of the page behind the mail's link by calling the service directly; the back
    // end under test learns nothing of the change.
    EXPECT_EQ(emulator
                  ->call("POST",
                         u"/identitytoolkit.googleapis.com/v1/accounts:resetPassword?key=k"_s,
                         {{u"oobCode"_s, code}, {u"newPassword"_s, u"second-secret"_s}})
                  .status,
              200);
    // Both halves are needed: the old password has to stop working, and the new one has to work.
    EXPECT_EQ(codeOf(backend->signInWithPassword(address, u"first-secret"_s)),
              u"invalid-credential");
    run(backend->signInWithPassword(address, u"second-secret"_s));
    EXPECT_TRUE(backend->currentUser());
}

TEST_F(EmulatedAccounts, ChangingThePasswordNeedsTheCurrentOneAndKeepsTheSession) {
    run(backend->createUser(address, u"first-secret"_s));
    useThroughAccountService();
    try {
        run(AccountService::changePassword(u"wrong-secret"_s, u"second-secret"_s));
        // Reached only if no exception came. It records the failure without leaving the test, so
        // the later steps still run.
        ADD_FAILURE() << "a wrong current password changed it";
    } catch (const AccountException& error) {
        EXPECT_EQ(error.reason, AccountError::wrongCredentials);
    }
    run(AccountService::changePassword(u"first-secret"_s, u"second-secret"_s));
    // Still signed in with the new tokens: the user record reloads.
    run(AccountService::refresh());
    EXPECT_EQ(AccountService::email(), address);

    // A second back end tries the passwords, so the first need not sign out. The refused attempt
    // with the old password and the accepted one with the new show that the change reached the
    // server.
    RestCloudBackend other(configFor(emulator->host(), store.url()), credentials);
    EXPECT_EQ(codeOf(other.signInWithPassword(address, u"first-secret"_s)), u"invalid-credential");
    run(other.signInWithPassword(address, u"second-secret"_s));
}

TEST_F(EmulatedAccounts, DeletingTheAccountRemovesItsBackupThenTheAccount) {
    run(backend->createUser(address, u"first-secret"_s));
    const QString uid = backend->currentUser()->uid;
    useThroughAccountService();
    try {
        run(AccountService::deleteAccount(u"wrong-secret"_s));
        ADD_FAILURE() << "deleted with a wrong password";
    } catch (const AccountException& error) {
        EXPECT_EQ(error.reason, AccountError::wrongCredentials);
    }
    // The password is checked before anything is removed: after a wrong one, the document store
    // has seen no request at all, so the backup is still there.
    EXPECT_TRUE(store.requests().isEmpty());

    EXPECT_TRUE(run(AccountService::deleteAccount(u"first-secret"_s)));
    // An assertion that stops the test, because first() below needs a request to exist.
    ASSERT_EQ(store.requests().size(), 1);
    EXPECT_EQ(store.requests().first().method, "DELETE");
    // For a uid of u1 the path has to end in /documents/users/u1/data/backup.
    EXPECT_TRUE(store.requests().first().path.endsWith("/documents/users/" + uid.toLatin1() +
                                                       "/data/backup"));
    EXPECT_FALSE(AccountService::uid());
    EXPECT_TRUE(credentials.secrets.isEmpty());
    // The code for an unknown address, not for a wrong password, shows that the account itself is
    // gone from the server.
    EXPECT_EQ(codeOf(backend->signInWithPassword(address, u"first-secret"_s)), u"user-not-found");
}

TEST_F(EmulatedAccounts, ARestartKeepsTheUserSignedInAndAnExpiredTokenIsRenewed) {
    run(backend->createUser(address, u"first-secret"_s));
    const QString uid = backend->currentUser()->uid;

    // Start again with only the credential store.
    backend = makeBackend();
    // Building the back end signs nobody in; the stored session is taken up only by
    // restoreSession.
    EXPECT_FALSE(backend->currentUser());
    // The spy belongs to one object, so it is made after the replacement and counts from zero.
    QSignalSpy changes(backend.get(), &CloudBackend::userChanged);
    run(backend->restoreSession());
    ASSERT_TRUE(backend->currentUser());
    EXPECT_EQ(backend->currentUser()->uid, uid);
    EXPECT_EQ(changes.count(), 1);
    // Only the refresh token was stored, so restoring has to fetch a new ID token: the first
    // renewal of this new back end.
    EXPECT_EQ(backend->refreshesForTesting(), 1);

    // A fresh token is used as it is; one past its time is renewed before the call.
    run(backend->reloadUser());
    EXPECT_EQ(backend->refreshesForTesting(), 1);
    backend->expireIdTokenForTesting();
    run(backend->reloadUser());
    EXPECT_EQ(backend->refreshesForTesting(), 2);
    EXPECT_EQ(backend->currentUser()->uid, uid);
    // Two calls that find it old together share one renewal.
    backend->expireIdTokenForTesting();
    // Both tasks start when they are created and so meet the expired token before either is waited
    // for. The count goes from 2 to 3; a renewal for each would make it 4.
    auto first = backend->reloadUser();
    auto second = backend->reloadUser();
    run(std::move(first));
    run(std::move(second));
    EXPECT_EQ(backend->refreshesForTesting(), 3);

    // Signed out, the next start has nobody.
    run(backend->signOut());
    backend = makeBackend();
    // The sign-out emptied the credential store, so restoring finds no session and must end
    // quietly without a user.
    run(backend->restoreSession());
    EXPECT_FALSE(backend->currentUser());
}

TEST_F(EmulatedAccounts, ARefusedSessionIsForgottenAndAnUnreachableServiceKeepsIt) {
    run(backend->createUser(address, u"first-secret"_s));
    const QString key = QString::fromLatin1(RestCloudBackend::kRefreshTokenKey);
    // The stored value is compared later, to show that a failed restore neither removes nor
    // replaces it.
    const QString token = credentials.secrets.value(key);

    const QUrl deadHost = closedHost();
    RestCloudBackend offline(configFor(deadHost, store.url()), credentials);
    run(offline.restoreSession());
    EXPECT_FALSE(offline.currentUser());
    // No answer says nothing about the session, so the token stays for a later start; only a
    // refusal by the service, as below, removes it.
    EXPECT_EQ(credentials.secrets.value(key), token);

    // The account is gone on the server: its token is refused and forgotten.
    emulator->clearAccounts();
    backend = makeBackend();
    run(backend->restoreSession());
    EXPECT_FALSE(backend->currentUser());
    EXPECT_FALSE(credentials.secrets.contains(key));
}

// No token or password reaches the log, whatever the road.
TEST_F(EmulatedAccounts, TokensAndPasswordsAreNeverLogged) {
    // A message handler is a plain function pointer, so its lambda cannot capture; a static list
    // can be used without capturing. It is cleared because it would otherwise keep lines from a
    // repeated run.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged.append(text); });
    // Turns on every level of the program's own categories, so lines that are normally silent are
    // checked too.
    QLoggingCategory::setFilterRules(u"vexalune.*=true"_s);
    run(backend->createUser(address, u"first-secret"_s));
    const QString token =
        credentials.secrets.value(QString::fromLatin1(RestCloudBackend::kRefreshTokenKey));
    // The code is not looked at: the call is made only for what a refused sign-in writes to the
    // log.
    codeOf(backend->signInWithPassword(address, u"wrong-secret"_s));
    backend = makeBackend();
    run(backend->restoreSession());
    emulator->clearAccounts();
    // With the accounts gone and the token marked old, the reload runs into a failing renewal, one
    // more path that might log a token.
    backend->expireIdTokenForTesting();
    codeOf(backend->reloadUser());
    // The old handler and filter return before the checks, so nothing printed from here on lands
    // in the list being searched.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules({});
    // Every string contains the empty string, so an empty token would make each logged line look
    // like a leak.
    ASSERT_FALSE(token.isEmpty());
    for (const QString& line : std::as_const(logged)) {
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
        // Both passwords used here, first-secret and wrong-secret, contain this word, so one
        // search covers them.
        EXPECT_FALSE(line.contains(u"secret"_s)) << line.toStdString();
        // A JSON web token begins with these letters, the Base64 form of an opening brace and
        // quote, so this also catches ID tokens whose value the test never sees.
        EXPECT_FALSE(line.contains(u"eyJ"_s)) << line.toStdString();
    }
}

} // namespace
