// The cloud backup through the REST back end: signed in on the real authentication emulator,
// the document kept by our document-store peer, which holds the access rule (a user's token
// reaches only that user's documents). Round trips, whole replacement with the server's time,
// the store's codes as reasons, and a store that never answers.

#include "app/account/account_service.h"
#include "app/account/cloud_backup_service.h"
#include "app/platform/cloud_config.h"
#include "app/platform/rest_cloud_backend.h"

#include "support/auth_emulator.h"
#include "support/auth_emulator_test.h"
#include "support/fake_credential_store.h"
#include "support/fake_document_store.h"
#include "support/run_task.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using testing_support::AuthEmulator;
using testing_support::FakeCredentialStore;
using testing_support::FakeDocumentStore;

namespace {

// A minute is far above the 500 ms limit that the unanswered-store test sets, so that test sees
// the failure of the backup call itself.
constexpr std::chrono::seconds kCallLimit{60};

template <typename T> T run(QCoro::Task<T> task) {
    return testing_support::runTask(std::move(task), kCallLimit);
}
// For a Task<void> both overloads match and this one is taken, because overload resolution prefers
// a plain function to a template.
inline void run(QCoro::Task<void> task) {
    testing_support::runTask(std::move(task), kCallLimit);
}

// Only AccountException is turned into a value; another exception type leaves the helper and fails
// the test. A task that succeeds must be reported through ADD_FAILURE, because the returned
// unknown equals what some callers expect, such as the PERMISSION_DENIED and INTERNAL cases.
template <typename T> AccountError reasonOf(QCoro::Task<T> task) {
    try {
        run(std::move(task));
    } catch (const AccountException& error) {
        return error.reason;
    }
    ADD_FAILURE() << "no failure";
    return AccountError::unknown;
}

// Reads the raw code thrown by the back end itself, whereas reasonOf reads the reason the account
// layer makes of it. Success gives "none", which then differs from the code a caller expects.
QString storeCodeOf(QCoro::Task<void> task) {
    try {
        run(std::move(task));
    } catch (const CloudStoreError& error) {
        return error.code;
    }
    return u"none"_s;
}

class CloudBackupOverTheStore : public testing_support::AuthEmulatorTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp only returns from that function. The macro makes this
        // one return too, before emulator is used.
        ASSERT_NO_FATAL_FAILURE(AuthEmulatorTest::SetUp());
        backend = std::make_unique<RestCloudBackend>(configFor(emulator->host(), store->host()),
                                                     credentials);
        // Creating the user also signs it in: the next line reads the uid from currentUser with no
        // separate sign-in call.
        run(backend->createUser(u"reader@example.com"_s, u"first-secret"_s));
        uid = backend->currentUser()->uid;
        // The CloudBackupService calls in the tests name no back end, so this one has to be
        // installed as the shared instance first.
        CloudBackend::setInstance(backend.get());
        AccountService::available = true;
    }
    void TearDown() override {
        // The limit is set through a static call and would carry over into later tests, so it is
        // cleared even where the test never set it.
        CloudBackupService::setTimeLimitForTesting(std::nullopt);
        // A call the store left unanswered ends when the store goes; the back end outlives it.
        store.reset();
        // TearDown also runs after a SetUp that stopped early, when backend is still null.
        // Otherwise the wait lets calls cut off by the store's end finish before the back end is
        // destroyed.
        if (backend) {
            EXPECT_TRUE(testing_support::waitUntil(
                [&] { return backend->storeCallsForTesting() == 0; }, std::chrono::seconds(30)));
        }
        // The shared pointer refers to an object this fixture owns, so it is cleared before the
        // members are destroyed.
        CloudBackend::setInstance(nullptr);
        AccountService::available = false;
    }

    // The key of the user's backup in store->documents: uid "u1" gives "users/u1/data/backup".
    QString path() const { return u"users/"_s + uid + u"/data/backup"_s; }

    FakeCredentialStore credentials;
    // The test framework builds a new fixture object for each test, so documents, recorded
    // requests and failure settings start afresh.
    std::unique_ptr<FakeDocumentStore> store =
        std::make_unique<FakeDocumentStore>(QString::fromLatin1(AuthEmulator::kProjectId));
    // Made in SetUp because it needs the emulator's host. Members are destroyed in reverse order,
    // so it goes before the credential store it was given.
    std::unique_ptr<RestCloudBackend> backend;
    QString uid;
};

TEST_F(CloudBackupOverTheStore, UploadReplacesTheDocumentWithTheServersTime) {
    EXPECT_EQ(run(CloudBackupService::download()), std::nullopt);
    EXPECT_EQ(run(CloudBackupService::lastBackup()), std::nullopt);

    // Something stale in the stored document goes with the next upload.
    store->documents.insert(path(), {{u"stale"_s, QJsonObject{{u"stringValue"_s, u"old"_s}}}});
    // Accented, symbol and CJK characters next to escaped quotes make the round trip check the
    // encoding as well as the transport.
    const QString json = u"{\"videos\": [\"Été ✓ 夏\"]}"_s;
    run(CloudBackupService::upload(json));
    const QJsonObject stored = store->documents.value(path());
    // The whole key list is compared, so a surviving "stale" field would fail here just as a
    // missing one would.
    EXPECT_EQ(stored.keys(), (QStringList{u"json"_s, u"updatedAt"_s}));
    EXPECT_EQ(stored[u"json"_s][u"stringValue"_s].toString(), json);

    EXPECT_EQ(run(CloudBackupService::download()), json);
    EXPECT_EQ(run(CloudBackupService::lastBackup()), store->serverTime.toLocalTime());
    // Every call carried the signed-in user's token.
    ASSERT_FALSE(store->tokenUsers.isEmpty());
    // The list was checked not to be empty, so this loop cannot pass by having nothing to compare.
    // as_const keeps the range-for from detaching the container.
    for (const QString& user : std::as_const(store->tokenUsers)) {
        EXPECT_EQ(user, uid);
    }

    run(CloudBackupService::deleteBackup());
    EXPECT_FALSE(store->documents.contains(path()));
    EXPECT_EQ(run(CloudBackupService::download()), std::nullopt);
}

TEST_F(CloudBackupOverTheStore, AFieldOfAnotherKindReadsAsNoBackup) {
    // Both fields exist but under the wrong value kind: upload stores json as a stringValue, here
    // it is an integerValue. The readers must treat that as absent and not throw.
    store->documents.insert(path(), {{u"json"_s, QJsonObject{{u"integerValue"_s, u"5"_s}}},
                                     {u"updatedAt"_s, QJsonObject{{u"stringValue"_s, u"x"_s}}}});
    EXPECT_EQ(run(CloudBackupService::download()), std::nullopt);
    EXPECT_EQ(run(CloudBackupService::lastBackup()), std::nullopt);
}

// The access rule holds at the store: another user's document is out of reach whatever the
// client asks.
TEST_F(CloudBackupOverTheStore, AnotherUsersDocumentIsRefused) {
    const QString other = u"users/someone-else/data/backup"_s;
    store->documents.insert(other, {{u"json"_s, QJsonObject{{u"stringValue"_s, u"theirs"_s}}}});
    // These calls go to the back end directly because it takes the user id as an argument; the
    // backup service's calls do not.
    EXPECT_EQ(storeCodeOf(backend->writeBackup(u"someone-else"_s, u"mine"_s)),
              u"permission-denied");
    EXPECT_EQ(storeCodeOf(backend->deleteBackup(u"someone-else"_s)), u"permission-denied");
    try {
        run(backend->readBackup(u"someone-else"_s));
        ADD_FAILURE() << "read another user's backup";
    } catch (const CloudStoreError& error) {
        EXPECT_EQ(error.code, u"permission-denied");
    }
    // One refusal each for the write, the delete and the read.
    EXPECT_EQ(store->refused, 3);
    EXPECT_EQ(store->documents.value(other)[u"json"_s][u"stringValue"_s].toString(), u"theirs");
    // An id that would change the path never leaves.
    const qsizetype sent = store->requests().size();
    // Placed in the path, this id would give users/../../other/data/backup, which climbs out of
    // the users folder. The unchanged request count shows that the refusal happens on the client.
    EXPECT_EQ(storeCodeOf(backend->deleteBackup(u"../../other"_s)), u"invalid-argument");
    EXPECT_EQ(store->requests().size(), sent);
}

TEST_F(CloudBackupOverTheStore, TheStoresStatusesBecomeReasons) {
    struct Case {
        const char* status;
        int code;
        AccountError reason;
    };
    // Overload and timeout statuses keep a meaning the user can act on; the remaining two fall to
    // unknown. Each row is checked with one upload and one download under the same setting.
    const Case cases[] = {
        {"UNAVAILABLE", 503, AccountError::network},
        {"DEADLINE_EXCEEDED", 504, AccountError::network},
        {"RESOURCE_EXHAUSTED", 429, AccountError::tooManyRequests},
        {"PERMISSION_DENIED", 403, AccountError::unknown},
        {"INTERNAL", 500, AccountError::unknown},
    };
    for (const Case& c : cases) {
        store->failStatus = QString::fromLatin1(c.status);
        store->failCode = c.code;
        EXPECT_EQ(reasonOf(CloudBackupService::upload(u"{}"_s)), c.reason) << c.status;
        EXPECT_EQ(reasonOf(CloudBackupService::download()), c.reason) << c.status;
    }
    EXPECT_TRUE(store->documents.isEmpty());
}

TEST_F(CloudBackupOverTheStore, AStoreThatNeverAnswersIsANetworkFailure) {
    store->stall = true;
    // Each of the two calls below has to wait out this limit, so a short one keeps the test quick.
    CloudBackupService::setTimeLimitForTesting(std::chrono::milliseconds(500));
    EXPECT_EQ(reasonOf(CloudBackupService::upload(u"{}"_s)), AccountError::network);
    EXPECT_EQ(reasonOf(CloudBackupService::lastBackup()), AccountError::network);
    EXPECT_TRUE(store->documents.isEmpty());
}

TEST_F(CloudBackupOverTheStore, SignedOutNothingIsSent) {
    run(backend->signOut());
    EXPECT_EQ(reasonOf(CloudBackupService::upload(u"{}"_s)), AccountError::unavailable);
    EXPECT_EQ(reasonOf(CloudBackupService::download()), AccountError::unavailable);
    // Creating the user in SetUp talked to the authentication emulator, not to the store, so the
    // store's request list must still be empty.
    EXPECT_TRUE(store->requests().isEmpty());
}

} // namespace
