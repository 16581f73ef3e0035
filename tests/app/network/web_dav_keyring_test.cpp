// Saved WebDAV servers with their passwords in a real Secret Service (gnome-keyring on a private
// bus), the way the program keeps them.

#include "app/network/network_preference_keys.h"
#include "app/network/web_dav.h"
#include "app/platform/keychain_credential_store.h"

#include "peers/gnome_keyring.h"

#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

TEST(WebDavKeyring, PasswordsLiveInTheKeychainAndGoWithTheirServer) {
    const testing_peers::GnomeKeyring keyring;
    ASSERT_TRUE(keyring.error().isEmpty()) << keyring.error().toStdString();
    keyring.useAsSessionBus();
    testing_support::TemporaryPreferences preferences;
    KeychainCredentialStore keychain(QStringLiteral("Vexalune WebDAV test"));
    WebDav::setCredentialStoreForTesting(&keychain);

    // An older save with its password in the list.
    preferences->setString(NetworkPreferenceKeys::webDavServers,
                           QStringLiteral(R"([{"name":"Old","url":"http://old.local/","user":"u",)"
                                          R"("pass":"from the list"}])"));
    WebDavServer added;
    added.name = QStringLiteral("NAS");
    added.url = *WebDavServer::parseUrl(QStringLiteral("nas.local/dav"));
    added.user = QStringLiteral("alice");
    added.pass = QStringLiteral("wonder land");
    runTask(WebDav::add(added));

    const QList<WebDavServer> servers = runTask(WebDav::servers());
    ASSERT_EQ(servers.size(), 2);
    EXPECT_EQ(servers[0].pass, QStringLiteral("from the list"));
    EXPECT_EQ(servers[1].pass, QStringLiteral("wonder land"));
    const QString stored =
        preferences->getString(NetworkPreferenceKeys::webDavServers).value_or(QString());
    EXPECT_FALSE(stored.contains(u"wonder")) << stored.toStdString();
    EXPECT_FALSE(stored.contains(u"from the list")) << stored.toStdString();
    EXPECT_EQ(runTask(keychain.read(QStringLiteral("http://old.local/"))).secret,
              QStringLiteral("from the list"));

    runTask(WebDav::remove(added));
    EXPECT_EQ(runTask(keychain.read(QStringLiteral("http://nas.local/dav/"))).status,
              CredentialRead::Status::NoEntry);
    EXPECT_EQ(runTask(keychain.read(QStringLiteral("http://old.local/"))).status,
              CredentialRead::Status::Found);
    WebDav::setCredentialStoreForTesting(nullptr);
}

} // namespace
