// cloud.json: which files are read, which hosts are allowed, and the addresses made from it.

#include "app/account/account_service.h"
#include "app/platform/cloud_backend.h"
#include "app/platform/cloud_config.h"
#include "app/platform/rest_cloud_backend.h"

#include "support/fake_http_server.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The smallest accepted file: both required fields and no host overrides. The file tests reuse it
// so that a refusal there can only come from the file itself.
const QByteArray kGood = R"({"apiKey": "K1", "projectId": "demo-p"})";

// Only CloudConfigError counts as a refusal. Any other exception escapes and fails the test, so
// parse has to report bad input through that type.
bool accepted(const QByteArray& text) {
    try {
        CloudConfig::parse(text);
        return true;
    } catch (const CloudConfigError&) {
        return false;
    }
}

TEST(CloudConfig, TheServicesOwnHostsByDefault) {
    const CloudConfig config = CloudConfig::parse(kGood);
    EXPECT_EQ(config.identityUrl(u"accounts:signUp"_s).toString(),
              u"https://identitytoolkit.googleapis.com/v1/accounts:signUp?key=K1");
    EXPECT_EQ(config.tokenUrl().toString(), u"https://securetoken.googleapis.com/v1/token?key=K1");
    // The store's address carries no key parameter, unlike the identity and token addresses above.
    EXPECT_EQ(config.storeUrl(u"documents/users/u1/data/backup"_s).toString(),
              u"https://firestore.googleapis.com/v1/projects/demo-p/databases/(default)/documents/"
              u"users/u1/data/backup");
    // documentName puts in the documents/ segment itself, while storeUrl expects the caller to
    // include it. Passing one method's argument to the other would double or lose that segment.
    EXPECT_EQ(config.documentName(u"users/u1/data/backup"_s),
              u"projects/demo-p/databases/(default)/documents/users/u1/data/backup");
}

TEST(CloudConfig, TestHostsUseTheEmulatorsPaths) {
    const CloudConfig config = CloudConfig::parse(
        R"({"apiKey": "K1", "projectId": "demo-p", "authHost": "http://127.0.0.1:9099",
            "storeHost": "http://127.0.0.1:8080/"})");
    // With an authHost set, the service's normal host name becomes the first path segment after
    // the emulator's address; the rest of the path and the key stay as they were.
    EXPECT_EQ(config.identityUrl(u"accounts:lookup"_s).toString(),
              u"http://127.0.0.1:9099/identitytoolkit.googleapis.com/v1/accounts:lookup?key=K1");
    EXPECT_EQ(config.tokenUrl().toString(),
              u"http://127.0.0.1:9099/securetoken.googleapis.com/v1/token?key=K1");
    // The store's path gets no such host segment. The configured value ends in a slash, which must
    // be dropped so that the result has no double slash before v1.
    EXPECT_EQ(config.storeUrl(u"documents:commit"_s).toString(),
              u"http://127.0.0.1:8080/v1/projects/demo-p/databases/(default)/documents:commit");
}

TEST(CloudConfig, OnlyTheServicesHostsOrPlainHttpToLoopback) {
    struct Case {
        const char* host;
        bool allowed;
    };
    const Case cases[] = {
        {"http://127.0.0.1:9099", true},
        {"https://identitytoolkit.googleapis.com", true},
        {"http://example.com:9099", false},
        {"https://example.com", false},
        {"http://localhost:9099", false},
        {"http://10.0.0.2:9099", false},
        {"https://127.0.0.1:9099", false},
        {"http://127.0.0.1", false},
        {"http://127.0.0.1:9099/elsewhere", false},
        {"http://user@127.0.0.1:9099", false},
        {"http://127.0.0.1.example.com:9099", false},
        {"http://identitytoolkit.googleapis.com", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const QByteArray text =
            R"({"apiKey": "K1", "projectId": "demo-p", "authHost": ")" + QByteArray(c.host) + "\"}";
        EXPECT_EQ(accepted(text), c.allowed) << c.host;
        const QByteArray store = R"({"apiKey": "K1", "projectId": "demo-p", "storeHost": ")" +
                                 QByteArray(c.host) + "\"}";
        // The https identity host is allowed for authHost but does not serve the store. The scheme
        // test turns its expected result to false here and leaves the loopback row true.
        EXPECT_EQ(accepted(store), c.allowed && QByteArray(c.host).startsWith("http://")) << c.host;
    }
}

// Text that is not JSON, a top-level array, a missing field and a field of the wrong type are all
// refused; the number 5 is not converted to a key.
TEST(CloudConfig, IncompleteFilesAreRefused) {
    EXPECT_TRUE(accepted(kGood));
    EXPECT_FALSE(accepted("not json"));
    EXPECT_FALSE(accepted("[]"));
    EXPECT_FALSE(accepted(R"({"projectId": "demo-p"})"));
    EXPECT_FALSE(accepted(R"({"apiKey": "K1"})"));
    EXPECT_FALSE(accepted(R"({"apiKey": 5, "projectId": "demo-p"})"));
    // The project id is part of every document path.
    EXPECT_FALSE(accepted(R"({"apiKey": "K1", "projectId": "p/../q"})"));
    // Here the question mark would end the path and turn the rest of the address into a query.
    EXPECT_FALSE(accepted(R"({"apiKey": "K1", "projectId": "p?x=1"})"));
}

class CloudConfigFile : public ::testing::Test {
protected:
    // Reuses one path, so each call replaces the previous text and mode. The mode is set with
    // chmod after writing because the umask could otherwise take bits away. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    QString write(const QByteArray& text, mode_t mode) {
        const QString path = folder.filePath(u"cloud.json"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    }
    static bool loads(const QString& path) {
        try {
            CloudConfig::load(path);
            return true;
        } catch (const CloudConfigError&) {
            return false;
        }
    }

    QTemporaryDir folder;
};

TEST_F(CloudConfigFile, ReadOnlyWhenNobodyElseMayWriteIt) {
    // Reading by others is harmless to the rule: 0644 loads. 0664 adds write permission for the
    // group and 0646 adds it for everyone else, and either one is enough to refuse the file.
    EXPECT_TRUE(loads(write(kGood, 0600)));
    EXPECT_TRUE(loads(write(kGood, 0644)));
    EXPECT_FALSE(loads(write(kGood, 0664)));
    EXPECT_FALSE(loads(write(kGood, 0646)));
    EXPECT_FALSE(loads(folder.filePath(u"missing.json"_s)));
    // A link is not followed: it could point at a file that someone else controls.
    const QString target = write(kGood, 0600);
    const QString link = folder.filePath(u"link.json"_s);
    // The target has good text and mode 0600, so the link is the only thing left to cause the
    // refusal.
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(loads(link));
}

TEST_F(CloudConfigFile, AnotherUsersFileIsIgnored) {
    const QString path = write(kGood, 0600);
    if (::getuid() != 0) {
        GTEST_SKIP() << "changing a file's owner needs root";
    }
    // Text and mode stay acceptable and only the owner changes. Root can still open a 0600 file of
    // another user, so the refusal has to come from an ownership check and not from a failed open.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    EXPECT_FALSE(loads(path));
}

} // namespace

namespace {

// Start-up with cloud.json in the config folder (of a home of the test's own, so tests running
// beside it never see the file).
class StartUpWithCloudJson : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        previousHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        // Asked for only after HOME has changed, so that it resolves inside the temporary home. If
        // it did not, the next assertion ends SetUp and the test body is skipped, so no file
        // elsewhere is overwritten.
        path = CloudConfig::defaultPath();
        ASSERT_TRUE(path.startsWith(home.path())) << path.toStdString();
        // The temporary home starts empty, so the folders leading to the file have to be made
        // before write can open it.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    }
    void TearDown() override {
        qputenv("HOME", previousHome);
        CloudBackend::setInstance(nullptr);
        AccountService::available = false;
    }
    // ASSERT works here because the function returns void, but a failure leaves only this helper,
    // not the test that called it.
    void write(const QByteArray& text, mode_t mode) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }

    QTemporaryDir home;
    QByteArray previousHome;
    QString path;
    testing_support::FakeHttpServer service;
};

TEST_F(StartUpWithCloudJson, AUsableFileBringsAccountsUpAndABadOneKeepsThemOff) {
    // The configuration refuses a host with a path, so the server's address is cut down to scheme,
    // host and port before it goes into the file.
    const QByteArray text = R"({"apiKey": "K1", "projectId": "demo-p", "authHost": ")" +
                            service.url().adjusted(QUrl::RemovePath).toEncoded() + "\"}";
    write(text, 0600);
    testing_support::runTask(AccountService::init());
    EXPECT_TRUE(AccountService::available);
    EXPECT_NE(CloudBackend::instance(), nullptr);
    // Available means that a back end is in place, not that somebody is signed in.
    EXPECT_FALSE(AccountService::uid());
    // The session is restored in the background (there is none: the keychain has no entry or
    // cannot be reached); it ends before the test does.
    EXPECT_TRUE(testing_support::waitUntil(
        [] {
            // The instance is looked up again on each poll. qobject_cast gives null for a null
            // pointer or another class, and the wait then simply goes on.
            const auto* client = qobject_cast<RestCloudBackend*>(CloudBackend::instance());
            return client && !client->isRestoring();
        },
        std::chrono::seconds(30)));
    // With the instance cleared, the null check below shows that the second init installed
    // nothing. available is still true from the first init, so its false shows that init itself
    // switched it off.
    CloudBackend::setInstance(nullptr);

    // The same text as before; only the mode differs, so the permissions alone decide this case.
    write(text, 0666);
    testing_support::runTask(AccountService::init());
    EXPECT_FALSE(AccountService::available);
    EXPECT_EQ(CloudBackend::instance(), nullptr);

    // Now the mode is good and the host is the reason for refusal.
    write(R"({"apiKey": "K1", "projectId": "demo-p", "authHost": "http://example.com:80"})", 0600);
    testing_support::runTask(AccountService::init());
    EXPECT_FALSE(AccountService::available);
    // Nothing was ever sent to the service without a signed-in user.
    EXPECT_TRUE(service.requests().isEmpty());
}

} // namespace
