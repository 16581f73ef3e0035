// The keychain store against a real Secret Service: gnome-keyring-daemon on a private bus.

#include "app/platform/keychain_credential_store.h"

#include "peers/gnome_keyring.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::runTask;

// Runs the store against one keyring daemon that the whole suite shares. The suite setup starts
// the daemon and makes its bus the session bus before a test creates a store, and each test then
// writes, reads and removes through runTask, which waits for the result. Entries outlive the test
// that wrote them, so the tests use different service names.
class KeychainTest : public ::testing::Test {
protected:
    // One daemon for the whole run: the keychain library connects to the bus once per process.
    static void SetUpTestSuite() {
        s_keyring = std::make_unique<testing_peers::GnomeKeyring>();
        s_keyring->useAsSessionBus();
    }
    static void TearDownTestSuite() { s_keyring.reset(); }

    void SetUp() override {
        // A failed start is reported here, before each test, and a fatal failure in SetUp keeps
        // the test body from running.
        ASSERT_TRUE(s_keyring->error().isEmpty()) << s_keyring->error().toStdString();
    }

    static CredentialRead read(CredentialStore& store, const char* key) {
        return runTask(store.read(QString::fromUtf8(key)));
    }

    static inline std::unique_ptr<testing_peers::GnomeKeyring> s_keyring;
};

TEST_F(KeychainTest, StoresReplacesAndRemovesASecret) {
    KeychainCredentialStore store(QStringLiteral("Vexalune test"));
    const char* key = "http://nas.local/dav/";
    // Holds as long as no other test in the suite leaves an entry under this service and key.
    EXPECT_EQ(read(store, key).status, CredentialRead::Status::NoEntry);

    // The ä shows that text outside ASCII comes back unchanged.
    runTask(store.write(QString::fromUtf8(key), QStringLiteral("first pässword")));
    CredentialRead found = read(store, key);
    EXPECT_EQ(found.status, CredentialRead::Status::Found);
    EXPECT_EQ(found.secret, QStringLiteral("first pässword"));

    // Written over the first secret without removing it, so the read must give the new value.
    runTask(store.write(QString::fromUtf8(key), QStringLiteral("second")));
    EXPECT_EQ(read(store, key).secret, QStringLiteral("second"));

    runTask(store.remove(QString::fromUtf8(key)));
    EXPECT_EQ(read(store, key).status, CredentialRead::Status::NoEntry);
    // Removing what is not there is no failure.
    EXPECT_NO_THROW(runTask(store.remove(QString::fromUtf8(key))));
}

TEST_F(KeychainTest, EachServiceKeepsItsOwnSecrets) {
    KeychainCredentialStore webDav(QStringLiteral("Vexalune test WebDAV"));
    KeychainCredentialStore other(QStringLiteral("Vexalune test other"));
    runTask(webDav.write(QStringLiteral("key"), QStringLiteral("a")));
    // The same key as above under another service. If the key alone identified an entry, this
    // write would replace "a" and the next read would find "b".
    runTask(other.write(QStringLiteral("key"), QStringLiteral("b")));
    EXPECT_EQ(read(webDav, "key").secret, QStringLiteral("a"));
    EXPECT_EQ(read(other, "key").secret, QStringLiteral("b"));
    // Removal must match the service too, or the other store's "b" would go with it.
    runTask(webDav.remove(QStringLiteral("key")));
    EXPECT_EQ(read(webDav, "key").status, CredentialRead::Status::NoEntry);
    EXPECT_EQ(read(other, "key").secret, QStringLiteral("b"));
}

} // namespace
