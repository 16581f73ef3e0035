/*
 * Checks how the saved WebDAV server list is split over two stores: name, address and user go into
 * one JSON preference, while passwords go into a credential store under the server's normalized
 * address. Most tests run the asynchronous WebDav calls to completion against temporary
 * preferences and a fake keychain, then read both stores back. WebDav reaches the keychain through
 * a static setting, so the fake must be installed before the first call and removed before it is
 * destroyed. Failure switches on either store drive the cases where one refuses while the other
 * works, including the move of passwords out of older lists.
 */
#include "app/network/network_preference_keys.h"
#include "app/network/web_dav.h"
#include "app/platform/credential_store.h"
#include "app/stores/preference_write_error.h"

#include "support/fake_credential_store.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using testing_support::runTask;
using Json = nlohmann::ordered_json;

WebDavServer server(const char* url, const char* pass, const char* name = "NAS") {
    WebDavServer value;
    value.name = QString::fromUtf8(name);
    value.url = *WebDavServer::parseUrl(QString::fromUtf8(url));
    value.user = QStringLiteral("me");
    value.pass = QString::fromUtf8(pass);
    return value;
}

// "name url pass" per server, "?" for an unknown password.
QStringList describe(const QList<WebDavServer>& servers) {
    QStringList lines;
    for (const WebDavServer& saved : servers) {
        lines.append(saved.name + u' ' + saved.urlText() + u' ' +
                     (saved.passwordKnown ? saved.pass : QStringLiteral("?")));
    }
    return lines;
}

class WebDavStoreTest : public ::testing::Test {
protected:
    void SetUp() override { WebDav::setCredentialStoreForTesting(&m_keychain); }
    void TearDown() override { WebDav::setCredentialStoreForTesting(nullptr); }

    // runTask hands back the task's result and lets its exception through, which the EXPECT_THROW
    // checks on add and remove depend on.
    QList<WebDavServer> servers() { return runTask(WebDav::servers()); }
    void add(WebDavServer value) { runTask(WebDav::add(std::move(value))); }
    void remove(WebDavServer value) { runTask(WebDav::remove(std::move(value))); }

    // Writes the raw preference text past WebDav, so a test can plant a list of an older form or
    // one that does not parse.
    void storeList(const char* json) {
        m_prefs->setString(NetworkPreferenceKeys::webDavServers, QString::fromUtf8(json));
    }
    // With exceptions turned off, absent or malformed text gives a discarded value instead of a
    // throw. Json is the ordered variant, so comparing against it also checks the order of the
    // members.
    Json storedList() {
        const QString text =
            m_prefs->getString(NetworkPreferenceKeys::webDavServers).value_or(QString());
        return Json::parse(text.toStdString(), nullptr, false);
    }
    // Counts the commits of the preferences store from now on.
    void countCommits() {
        // Returning false lets the commit go through, so this injector only watches. It replaces
        // any injector set earlier.
        m_prefs->setFailureInjector([this](const auto&) {
            ++m_commits;
            return false;
        });
    }

    testing_support::TemporaryPreferences m_prefs;
    testing_support::FakeCredentialStore m_keychain;
    int m_commits = 0;
};

TEST_F(WebDavStoreTest, SavesTheListWithoutPasswordsAndKeepsThemInTheKeychain) {
    add(server("nas.local/dav", "secret"));
    EXPECT_EQ(storedList(), Json::parse(R"([{"name":"NAS","url":"http://nas.local/dav/",)"
                                        R"("user":"me"}])"));
    EXPECT_EQ(m_keychain.secrets.value(QStringLiteral("http://nas.local/dav/")),
              QStringLiteral("secret"));
    EXPECT_EQ(describe(servers()), QStringList{QStringLiteral("NAS http://nas.local/dav/ secret")});
}

TEST_F(WebDavStoreTest, AddingASavedAddressReplacesItAndMovesItToTheEnd) {
    add(server("a.local", "pa", "A"));
    add(server("b.local", "pb", "B"));
    // "a.local/" and "a.local" normalize to the same address, so this replaces the first entry's
    // name and password. The list goes from A, B to B, A2.
    add(server("a.local/", "new", "A2"));
    EXPECT_EQ(describe(servers()), (QStringList{QStringLiteral("B http://b.local/ pb"),
                                                QStringLiteral("A2 http://a.local/ new")}));
}

TEST_F(WebDavStoreTest, AnEmptyPasswordRemovesTheStoredOne) {
    add(server("a.local", "pa"));
    add(server("a.local", ""));
    EXPECT_FALSE(m_keychain.secrets.contains(QStringLiteral("http://a.local/")));
    EXPECT_EQ(describe(servers()), QStringList{QStringLiteral("NAS http://a.local/ ")});
}

TEST_F(WebDavStoreTest, RemoveForgetsTheServerAndDeletesOnlyItsCredential) {
    add(server("a.local", "pa", "A"));
    add(server("b.local", "pb", "B"));
    // Start from an empty record, so the comparison below sees the deletions made by remove alone.
    m_keychain.removedKeys.clear();
    // The name and password differ from the saved ones: the address by itself selects what is
    // removed.
    remove(server("a.local", "", "whatever"));
    EXPECT_EQ(describe(servers()), QStringList{QStringLiteral("B http://b.local/ pb")});
    EXPECT_EQ(m_keychain.removedKeys, QStringList{QStringLiteral("http://a.local/")});
    EXPECT_EQ(m_keychain.secrets.keys(), QStringList{QStringLiteral("http://b.local/")});
}

TEST_F(WebDavStoreTest, PasswordsOfAnOlderSaveMoveToTheKeychainOnce) {
    // Five elements cover the cases: one with a password to move, one lacking scheme, name and
    // user, one without a password, and two that cannot be used because of an ftp address or no
    // address. Three servers remain.
    storeList(R"([{"name":"Old","url":"http://a.local/dav","user":"u","pass":"pa"},)"
              R"({"url":"b.local","pass":""},{"url":"http://c.local/","user":"x"},)"
              R"({"url":"ftp://dropped/"},{"name":"no url"}])");
    // Counting begins after the list is planted, so the test's own write is not included.
    countCommits();
    EXPECT_EQ(describe(servers()), (QStringList{QStringLiteral("Old http://a.local/dav/ pa"),
                                                QStringLiteral("b.local http://b.local/ "),
                                                QStringLiteral("c.local http://c.local/ ")}));
    // The cleaned list and the copy set aside share this single commit.
    EXPECT_EQ(m_commits, 1);
    EXPECT_EQ(m_keychain.secrets.value(QStringLiteral("http://a.local/dav/")),
              QStringLiteral("pa"));
    EXPECT_EQ(storedList(),
              Json::parse(R"([{"name":"Old","url":"http://a.local/dav/","user":"u"},)"
                          R"({"name":"b.local","url":"http://b.local/","user":""},)"
                          R"({"name":"c.local","url":"http://c.local/","user":"x"}])"));
    // The unreadable elements were kept aside with the list they came in.
    EXPECT_TRUE(
        m_prefs->contains(NetworkPreferenceKeys::webDavServers + QStringLiteral(".damaged")));

    // The second read finds no password left to move, so it gives the same server without writing
    // again.
    EXPECT_EQ(describe(servers()).first(), QStringLiteral("Old http://a.local/dav/ pa"));
    EXPECT_EQ(m_commits, 1);
}

TEST_F(WebDavStoreTest, AStoredPasswordWinsOverTheCopyOfAnOlderSave) {
    // Both stores hold a password for the address. The keychain's wins, and the copy in the list
    // is dropped without overwriting it.
    m_keychain.secrets.insert(QStringLiteral("http://a.local/"), QStringLiteral("current"));
    storeList(R"([{"name":"A","url":"http://a.local/","user":"u","pass":"stale"}])");
    EXPECT_EQ(describe(servers()), QStringList{QStringLiteral("A http://a.local/ current")});
    EXPECT_EQ(storedList(), Json::parse(R"([{"name":"A","url":"http://a.local/","user":"u"}])"));
}

TEST_F(WebDavStoreTest, APasswordTheKeychainRefusesStaysInTheListUntilItCanMove) {
    storeList(R"([{"name":"A","url":"http://a.local/","user":"u","pass":"pa"}])");
    // The move fails, yet the read still returns the password from the list. Dropping it there
    // before the keychain had it would lose it.
    m_keychain.failWrites = true;
    EXPECT_EQ(describe(servers()), QStringList{QStringLiteral("A http://a.local/ pa")});
    // Another server saved meanwhile keeps the older entry's password where it is.
    m_keychain.failWrites = false;
    // Adding B rewrites the whole list while A's password cannot be looked up, so the rewrite has
    // to carry A's "pass" member along.
    m_keychain.failReads = true;
    add(server("b.local", "", "B"));
    EXPECT_EQ(storedList()[0]["pass"], "pa");

    // With the keychain working again, a plain read completes the postponed move and strips the
    // member.
    m_keychain.failReads = false;
    EXPECT_EQ(describe(servers()), (QStringList{QStringLiteral("A http://a.local/ pa"),
                                                QStringLiteral("B http://b.local/ ")}));
    EXPECT_FALSE(storedList()[0].contains("pass"));
}

TEST_F(WebDavStoreTest, ARefusedRewriteKeepsTheOlderPasswordsUntilTheNextRead) {
    storeList(R"([{"name":"A","url":"http://a.local/","user":"u","pass":"pa"}])");
    // Returning true refuses every commit. A read does not fail for that: it still gives the
    // servers, and the unchanged list keeps the password for another try.
    m_prefs->setFailureInjector([](const auto&) { return true; });
    EXPECT_EQ(describe(servers()), QStringList{QStringLiteral("A http://a.local/ pa")});
    EXPECT_EQ(storedList()[0]["pass"], "pa");
    m_prefs->setFailureInjector({});
    EXPECT_EQ(describe(servers()), QStringList{QStringLiteral("A http://a.local/ pa")});
    EXPECT_FALSE(storedList()[0].contains("pass"));
}

TEST_F(WebDavStoreTest, AFailedKeychainReadLosesNoOtherPassword) {
    add(server("a.local", "pa", "A"));
    add(server("b.local", "pb", "B"));
    // A failed lookup marks the password as unknown, shown as "?", instead of failing the whole
    // read or passing it off as empty.
    m_keychain.failReads = true;
    const QList<WebDavServer> read = servers();
    EXPECT_EQ(describe(read), (QStringList{QStringLiteral("A http://a.local/ ?"),
                                           QStringLiteral("B http://b.local/ ?")}));
    m_keychain.failReads = false;
    // The two adds above wrote keys of their own; clearing both records leaves just what the next
    // two adds do.
    m_keychain.removedKeys.clear();
    m_keychain.writtenKeys.clear();

    // Saving a server read with an unknown password (a rename, say) leaves its password alone.
    WebDavServer renamed = read[0];
    renamed.name = QStringLiteral("A renamed");
    add(renamed);
    add(server("c.local", "pc", "C"));
    EXPECT_TRUE(m_keychain.removedKeys.isEmpty());
    EXPECT_EQ(m_keychain.writtenKeys, QStringList{QStringLiteral("http://c.local/")});
    // The rename counts as saving a known address again, so A moves behind B while its password
    // survives.
    EXPECT_EQ(describe(servers()), (QStringList{QStringLiteral("B http://b.local/ pb"),
                                                QStringLiteral("A renamed http://a.local/ pa"),
                                                QStringLiteral("C http://c.local/ pc")}));
}

TEST_F(WebDavStoreTest, AFailedPasswordWriteFailsAddAndSavesNothing) {
    add(server("a.local", "pa", "A"));
    m_keychain.failWrites = true;
    // Neither a new server nor a change to a saved one may leave a trace when its password cannot
    // be stored: B does not appear, and A keeps both its name and "pa".
    EXPECT_THROW(add(server("b.local", "pb", "B")), CredentialStoreError);
    EXPECT_THROW(add(server("a.local", "changed", "A2")), CredentialStoreError);
    m_keychain.failWrites = false;
    EXPECT_EQ(describe(servers()), QStringList{QStringLiteral("A http://a.local/ pa")});
}

TEST_F(WebDavStoreTest, AFailedDeletionIsReportedAfterTheListIsSaved) {
    add(server("a.local", "pa"));
    m_keychain.failRemoves = true;
    // The caller gets the error although the server is already off the list, as the read below
    // confirms.
    EXPECT_THROW(remove(server("a.local", "")), CredentialStoreError);
    m_keychain.failRemoves = false;
    EXPECT_TRUE(servers().isEmpty());
}

TEST_F(WebDavStoreTest, ARefusedListWriteFailsAdd) {
    m_prefs->setFailureInjector([](const auto&) { return true; });
    // Unlike a read, which tolerates a refused rewrite, add must report that the list was not
    // saved.
    EXPECT_THROW(add(server("a.local", "pa")), PreferenceWriteError);
    m_prefs->setFailureInjector({});
    EXPECT_TRUE(servers().isEmpty());
}

TEST_F(WebDavStoreTest, AnUnreadableListGivesNoServersAndIsKeptAsideByTheNextSave) {
    storeList("{not json");
    countCommits();
    EXPECT_TRUE(servers().isEmpty());
    // Reading leaves the broken text in place and commits nothing. The copy is made when a save is
    // about to replace it.
    EXPECT_EQ(m_commits, 0);
    add(server("a.local", "pa"));
    EXPECT_EQ(m_prefs->getString(NetworkPreferenceKeys::webDavServers + QStringLiteral(".damaged")),
              QStringLiteral("{not json"));
    EXPECT_EQ(describe(servers()), QStringList{QStringLiteral("NAS http://a.local/ pa")});
}

TEST_F(WebDavStoreTest, ChangesStartedTogetherAllLand) {
    // All three changes are started before any is awaited. If each worked from the list as it was
    // at the start, the last write would discard the others; only B remains when they apply one
    // after another in this order.
    auto first = WebDav::add(server("a.local", "pa", "A"));
    auto second = WebDav::add(server("b.local", "pb", "B"));
    auto third = WebDav::remove(server("a.local", ""));
    runTask(std::move(first));
    runTask(std::move(second));
    runTask(std::move(third));
    EXPECT_EQ(describe(servers()), QStringList{QStringLiteral("B http://b.local/ pb")});
}

TEST(WebDavServerJson, NameFallsBackToTheHostAndMembersOfTheWrongKindReadAsAbsent) {
    const auto read = WebDavServer::fromJson(
        Json::parse(R"({"name":7,"url":"https://nas.local:5006/dav","user":["x"],"pass":1})"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, QStringLiteral("nas.local"));
    EXPECT_EQ(read->urlText(), QStringLiteral("https://nas.local:5006/dav/"));
    EXPECT_TRUE(read->user.isEmpty());
    EXPECT_TRUE(read->pass.isEmpty());
    // An address without a host gives no server, and neither does an element that is not an
    // object.
    EXPECT_FALSE(WebDavServer::fromJson(Json::parse(R"({"url":"http://user:pw@/x"})")));
    EXPECT_FALSE(WebDavServer::fromJson(Json::parse(R"(["http://a.local/"])")));
}

} // namespace
