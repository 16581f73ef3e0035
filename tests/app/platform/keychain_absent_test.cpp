// The keychain store where no Secret Service answers: every call fails, and a read says so
// instead of claiming there is no secret.

#include "app/platform/keychain_credential_store.h"

#include "peers/gnome_keyring.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

TEST(KeychainAbsent, EveryCallFailsAndNothingIsStoredInTheClear) {
    // A bare private bus: the keychain library connects to it and finds nobody.
    const testing_peers::GnomeKeyring bus(/*withKeyring=*/false);
    ASSERT_TRUE(bus.error().isEmpty()) << bus.error().toStdString();
    bus.useAsSessionBus();

    KeychainCredentialStore store(QStringLiteral("Vexalune test"));
    EXPECT_EQ(runTask(store.read(QStringLiteral("key")), std::chrono::seconds(30)).status,
              CredentialRead::Status::Failed);
    EXPECT_THROW(runTask(store.write(QStringLiteral("key"), QStringLiteral("secret")),
                         std::chrono::seconds(30)),
                 CredentialStoreError);
    EXPECT_THROW(runTask(store.remove(QStringLiteral("key")), std::chrono::seconds(30)),
                 CredentialStoreError);
    EXPECT_EQ(runTask(store.read(QStringLiteral("key")), std::chrono::seconds(30)).status,
              CredentialRead::Status::Failed);
}

} // namespace
