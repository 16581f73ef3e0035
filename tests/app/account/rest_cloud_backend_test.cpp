// The REST back end against scripted answers, for what the emulator never says: the service's
// throttling and a provider turned off, an answer that is not JSON, and a keychain that fails.

#include "app/platform/cloud_config.h"
#include "app/platform/rest_cloud_backend.h"

#include "support/fake_credential_store.h"
#include "support/fake_http_server.h"
#include "support/gate.h"
#include "support/run_task.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using testing_support::FakeCredentialStore;
using testing_support::FakeHttpServer;
using testing_support::HttpAnswer;
using testing_support::HttpRequest;

namespace {

// Compact JSON with a JSON content type, so the body reaches the back end in the form a real
// answer would have. The status is the caller's, which lets refusal() build its 400 on the same
// helper.
HttpAnswer json(int status, const QJsonObject& body) {
    HttpAnswer answer;
    answer.status = status;
    answer.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    answer.headers = {{"Content-Type", "application/json"}};
    return answer;
}

// Puts the whole text into error.message, including whatever follows " : ". The back end has to
// work out its code from that text; the status is the same 400 for each refusal made here.
HttpAnswer refusal(const QString& message) {
    return json(400, {{u"error"_s, QJsonObject{{u"code"_s, 400}, {u"message"_s, message}}}});
}

// A service that signs "u1" in and describes it.
HttpAnswer signingIn(const HttpRequest& request) {
    // Matching on part of the path leaves the version prefix and the key in the query out of the
    // test. A request that is neither of the two gets a 400, so a call the test did not plan for
    // cannot pass as a success.
    if (request.path.contains("accounts:signInWithPassword")) {
        return json(200, {{u"localId"_s, u"u1"_s},
                          {u"idToken"_s, u"id-1"_s},
                          {u"refreshToken"_s, u"refresh-1"_s},
                          {u"expiresIn"_s, u"3600"_s}});
    }
    if (request.path.contains("accounts:lookup")) {
        return json(200, {{u"users"_s, QJsonArray{QJsonObject{{u"localId"_s, u"u1"_s},
                                                              {u"email"_s, u"a@example.com"_s}}}}});
    }
    return refusal(u"UNEXPECTED"_s);
}

// The order of the members matters: the back end is built from the address of the running service
// and works on the credential store, so both are declared before it and are destroyed after it.
class ScriptedService : public ::testing::Test {
protected:
    // Removing the path leaves scheme, host and port, which is what authHost takes here. The
    // encoded form has no bare quotes, so it can be pasted into the JSON text as it is.
    ScriptedService()
        : backend(CloudConfig::parse(R"({"apiKey": "K", "projectId": "demo-p", "authHost": ")" +
                                     service.url().adjusted(QUrl::RemovePath).toEncoded() + "\"}"),
                  credentials) {}

    // Runs the task to its end and turns a CloudAuthError into its code. "none" means the task
    // finished without throwing; an exception of another type is not caught and fails the test.
    QString codeOf(QCoro::Task<void> task) {
        try {
            testing_support::runTask(std::move(task));
        } catch (const CloudAuthError& error) {
            return error.code;
        }
        return u"none"_s;
    }

    FakeHttpServer service;
    FakeCredentialStore credentials;
    RestCloudBackend backend;
};

TEST_F(ScriptedService, RefusalsTheEmulatorNeverGivesBecomeCodes) {
    struct Case {
        HttpAnswer answer;
        QString code;
    };
    // A gateway's error page: there is no error object to read a message from, so the back end has
    // to fall back to a general code.
    HttpAnswer notJson;
    notJson.status = 502;
    notJson.body = "<html>Bad gateway</html>";
    // The text from " : " on is dropped: "WEAK_PASSWORD : Password should be…" gives
    // "weak-password". A name nobody listed is lower-cased with hyphens, as SOMETHING_NEW shows,
    // while TOO_MANY_ATTEMPTS_TRY_LATER has a code of its own, "too-many-requests".
    const Case cases[] = {
        {refusal(u"TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily "
                 u"disabled"_s),
         u"too-many-requests"_s},
        {refusal(u"OPERATION_NOT_ALLOWED"_s), u"operation-not-allowed"_s},
        {refusal(u"WEAK_PASSWORD : Password should be at least 6 characters"_s),
         u"weak-password"_s},
        {refusal(u"SOMETHING_NEW"_s), u"something-new"_s},
        {notJson, u"internal-error"_s},
    };
    for (const Case& c : cases) {
        service.setHandler([&](const HttpRequest&) { return c.answer; });
        EXPECT_EQ(codeOf(backend.signInWithPassword(u"a@example.com"_s, u"pw-pw-pw"_s)), c.code)
            << c.answer.body.toStdString();
        // Checked on each pass, since the same back end serves all the cases and a refused sign-in
        // must leave no user for the next one.
        EXPECT_FALSE(backend.currentUser());
    }
    EXPECT_TRUE(credentials.secrets.isEmpty());
}

TEST_F(ScriptedService, AKeychainThatCannotStoreSignsInForThisRunOnly) {
    service.setHandler(signingIn);
    // Set before the sign-in, so the write of the refresh token is what fails. runTask would pass
    // an exception on, so the sign-in has to complete in spite of it.
    credentials.failWrites = true;
    testing_support::runTask(backend.signInWithPassword(u"a@example.com"_s, u"pw-pw-pw"_s));
    ASSERT_TRUE(backend.currentUser());
    EXPECT_EQ(backend.currentUser()->uid, u"u1");
    EXPECT_TRUE(credentials.secrets.isEmpty());
}

TEST_F(ScriptedService, ASignOutTheKeychainKeepsIsReported) {
    service.setHandler(signingIn);
    testing_support::runTask(backend.signInWithPassword(u"a@example.com"_s, u"pw-pw-pw"_s));
    // Shows that the token really was stored; otherwise there would be nothing for the sign-out to
    // leave behind.
    EXPECT_EQ(credentials.secrets.value(QString::fromLatin1(RestCloudBackend::kRefreshTokenKey)),
              u"refresh-1");
    credentials.failRemoves = true;
    // Otherwise the next start would sign the user in again without a word.
    EXPECT_EQ(codeOf(backend.signOut()), u"keychain-error");
    // The error concerns the stored token alone: the user is signed out of this run all the same.
    EXPECT_FALSE(backend.currentUser());
}

TEST_F(ScriptedService, RightCredentialsOfAnotherAccountDoNotConfirmThisOne) {
    service.setHandler(signingIn);
    testing_support::runTask(backend.signInWithPassword(u"a@example.com"_s, u"pw-pw-pw"_s));
    // The password is accepted, but for "u2". A lookup would be refused here, so the sign-in
    // answer is the one place the other account's id can come from.
    service.setHandler([](const HttpRequest& request) {
        if (request.path.contains("accounts:signInWithPassword")) {
            return json(200, {{u"localId"_s, u"u2"_s},
                              {u"idToken"_s, u"id-2"_s},
                              {u"refreshToken"_s, u"refresh-2"_s},
                              {u"expiresIn"_s, u"3600"_s}});
        }
        return refusal(u"UNEXPECTED"_s);
    });
    EXPECT_EQ(codeOf(backend.reauthenticate(u"b@example.com"_s, u"pw-pw-pw"_s)), u"user-mismatch");
    // The session of "u1" survives the failed check, and "refresh-2" must not replace its stored
    // token.
    EXPECT_EQ(backend.currentUser()->uid, u"u1");
    EXPECT_EQ(credentials.secrets.value(QString::fromLatin1(RestCloudBackend::kRefreshTokenKey)),
              u"refresh-1");
}

// A keychain that answers the read only once the gate opens.
class SlowKeychain : public FakeCredentialStore {
public:
    // The key is taken by value because the coroutine is suspended at the gate, where a reference
    // could outlive the caller's string.
    QCoro::Task<CredentialRead> read(QString key) override {
        co_await gate.wait();
        co_return co_await FakeCredentialStore::read(key);
    }
    // Stays shut until the test opens it; until then a read does not finish.
    testing_support::Gate gate;
};

// The keychain answers the stored session's read after the user signed in: the new session
// stands.
TEST(RestoringASession, AKeychainAnsweringAfterASignInLeavesTheNewSessionAlone) {
    FakeHttpServer service;
    // Answers a renewal too, with tokens marked "old". If the late read did start one, it would
    // succeed and the checks at the end would show it.
    service.setHandler([](const HttpRequest& request) {
        if (request.path.contains("/v1/token")) {
            return json(200, {{u"id_token"_s, u"id-old"_s},
                              {u"refresh_token"_s, u"refresh-old"_s},
                              {u"expires_in"_s, u"3600"_s}});
        }
        return signingIn(request);
    });
    SlowKeychain keychain;
    const QString key = QString::fromLatin1(RestCloudBackend::kRefreshTokenKey);
    keychain.secrets.insert(key, u"refresh-old"_s);
    RestCloudBackend backend(
        CloudConfig::parse(R"({"apiKey": "K", "projectId": "demo-p", "authHost": ")" +
                           service.url().adjusted(QUrl::RemovePath).toEncoded() + "\"}"),
        keychain);
    // The task starts at once and stops at the gate. Signing in before the gate opens is what puts
    // the keychain's answer last; awaiting the restore first would wait forever.
    auto restoring = backend.restoreSession();
    testing_support::runTask(backend.signInWithPassword(u"a@example.com"_s, u"pw-pw-pw"_s));
    keychain.gate.open();
    testing_support::runTask(std::move(restoring));
    // The stored "refresh-old" was read too late to be used, so no renewal is counted and the
    // token from the sign-in is still the stored one.
    EXPECT_EQ(backend.refreshesForTesting(), 0);
    EXPECT_EQ(keychain.secrets.value(key), u"refresh-1");
    EXPECT_EQ(backend.currentUser()->uid, u"u1");
}

// A stored session still being renewed when the user signs in: the renewal's late answer does
// not replace the new session.
TEST_F(ScriptedService, ALateRenewalLeavesTheNewSessionAlone) {
    const QString key = QString::fromLatin1(RestCloudBackend::kRefreshTokenKey);
    credentials.secrets.insert(key, u"refresh-old"_s);
    service.setHandler([](const HttpRequest& request) {
        if (request.path.contains("/v1/token")) {
            // "refresh-old-2" differs from both the seeded token and the sign-in's "refresh-1", so
            // the last check on the store can tell which writer came last.
            HttpAnswer slow = json(200, {{u"id_token"_s, u"id-old"_s},
                                         {u"refresh_token"_s, u"refresh-old-2"_s},
                                         {u"expires_in"_s, u"3600"_s}});
            // Sending the answer in pieces with 5 ms between them draws it out, so that the
            // sign-in can finish while the renewal is still under way.
            slow.mode = HttpAnswer::Mode::Trickle;
            slow.gap = std::chrono::milliseconds(5);
            return slow;
        }
        return signingIn(request);
    });
    auto restoring = backend.restoreSession();
    ASSERT_TRUE(backend.isRestoring());
    testing_support::runTask(backend.signInWithPassword(u"a@example.com"_s, u"pw-pw-pw"_s));
    // Guards the test itself: had the renewal ended first, the checks below would pass or fail
    // without the overlap they are about.
    ASSERT_TRUE(backend.isRestoring()) << "the renewal answered before the sign-in";
    testing_support::runTask(std::move(restoring));
    ASSERT_TRUE(backend.currentUser());
    EXPECT_EQ(backend.currentUser()->uid, u"u1");
    EXPECT_EQ(credentials.secrets.value(key), u"refresh-1");
    // A renewal whose answer is dropped does not count as a refresh.
    EXPECT_EQ(backend.refreshesForTesting(), 0);
}

} // namespace
