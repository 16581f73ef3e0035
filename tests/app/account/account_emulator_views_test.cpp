// The Me section and the account page in a window (software renderer), driven by clicks and keys,
// over the REST back end: the real authentication emulator answers the sign-ins, our
// document-store peer keeps the backup. The error texts are those of the emulator's real answers.
// Ends with the whole road: sign up, back up, a restart over the same stored credentials that
// needs no log-in, restore, sign out and in again, delete the account.
#include "app/account/account_service.h"
#include "app/account/backup_actions.h"
#include "app/account/cloud_backup_service.h"
#include "app/account/hidden_folders_screen_state.h"
#include "app/account/pin_actions.h"
#include "app/library/scan/desktop_asset.h"
#include "app/library/stores/favorites_store.h"
#include "app/library/stores/hidden_folders_store.h"
#include "app/look/glass_popup_host.h"
#include "app/look/snackbars.h"
#include "app/platform/cloud_config.h"
#include "app/platform/rest_cloud_backend.h"
#include "app/shell/navigator.h"

#include "support/auth_emulator.h"
#include "support/auth_emulator_test.h"
#include "support/fake_credential_store.h"
#include "support/fake_document_store.h"
#include "support/fake_http_server.h"
#include "support/find_item.h"
#include "support/qml_view_helpers.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"
#include "support/temporary_preferences.h"

#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testing_support::AuthEmulator;
using testing_support::FakeCredentialStore;
using testing_support::FakeDocumentStore;
using testing_support::findItem;
using testing_support::waitUntil;

constexpr std::chrono::seconds kCallLimit{60};
// The emulator answers within a second or two even on a loaded machine.
constexpr std::chrono::seconds kAnswer{30};

template <typename T> T run(QCoro::Task<T> task) {
    return testing_support::runTask(std::move(task), kCallLimit);
}
inline void run(QCoro::Task<void> task) {
    testing_support::runTask(std::move(task), kCallLimit);
}

QCoro::Task<QString> fastDerivation(QString salt, QString pin) {
    co_return salt + u'|' + pin;
}

MediaAssetPtr asset(const QString& id, const QString& title) {
    auto video = std::make_shared<DesktopAsset>();
    video->id = id;
    video->title = title;
    return video;
}

// Password fields: TextInput.Normal and TextInput.Password.
constexpr int kShown = 0;
constexpr int kMasked = 2;

class AccountEmulatorViews : public testing_support::AuthEmulatorTest {
protected:
    static void SetUpTestSuite() {
        testing_support::useSoftwareSceneGraph();
        AuthEmulatorTest::SetUpTestSuite();
    }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AuthEmulatorTest::SetUp());
        ASSERT_TRUE(configFolder.isValid());
        // cloud.json as a user would write it, private to the user.
        const QJsonObject config{
            {u"apiKey"_s, u"demo-key"_s},
            {u"projectId"_s, QString::fromLatin1(AuthEmulator::kProjectId)},
            {u"authHost"_s, emulator->host().toString()},
            {u"storeHost"_s, store->host().toString()},
        };
        QFile file(configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(config).toJson());
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        ASSERT_NO_FATAL_FAILURE(startBackend());

        HiddenFoldersStore::setKeyDerivationForTesting(fastDerivation);
        HiddenFoldersScreenState::setFolderSourceForTesting(
            []() -> QCoro::Task<QList<MediaFolderPtr>> { co_return QList<MediaFolderPtr>{}; });
        BackupActions::setLibraryReadsForTesting({
            []() -> QCoro::Task<bool> { co_return true; },
            [this]() -> QCoro::Task<QList<MediaAssetPtr>> {
                if (libraryFails) {
                    throw std::runtime_error("the scan failed");
                }
                co_return QList<MediaAssetPtr>{asset(u"v1"_s, u"Alpha"_s),
                                               asset(u"v2"_s, u"Beta"_s)};
            },
            []() -> QCoro::Task<QHash<QString, qint64>> {
                co_return QHash<QString, qint64>{{u"v1"_s, 1000}, {u"v2"_s, 2000}};
            },
        });
        QObject::connect(&Snackbars::instance(), &Snackbars::message, &receiver,
                         [this](const QString& text) { shown.append(text); });
    }

    void TearDown() override {
        closeWindow();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
        CloudBackupService::setTimeLimitForTesting(std::nullopt);
        // A call the store left unanswered ends when the store goes; the back end outlives it.
        store.reset();
        if (backend) {
            EXPECT_TRUE(waitUntil([&] { return backend->storeCallsForTesting() == 0; }, 30s));
        }
        CloudBackend::setInstance(nullptr);
        AccountService::available = false;
        BackupActions::setLibraryReadsForTesting({});
        HiddenFoldersScreenState::setFolderSourceForTesting({});
        HiddenFoldersStore::setKeyDerivationForTesting({});
    }

    QString configPath() const { return configFolder.filePath(u"cloud.json"_s); }

    // A back end as the program makes one at start-up: cloud.json read, the stored session
    // brought back from the credential store.
    void startBackend() {
        CloudBackend::setInstance(nullptr);
        // The program that ran before: its calls may still be answered, so it goes at the end.
        if (backend) {
            retired.push_back(std::move(backend));
        }
        backend = std::make_unique<RestCloudBackend>(CloudConfig::load(configPath()), credentials);
        run(backend->restoreSession());
        CloudBackend::setInstance(backend.get());
        AccountService::available = true;
    }

    // ---- the window ----
    void showMe() {
        closeWindow();
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        testing_support::collectWarnings(engine.get(), warnings);
        window = std::make_unique<QQuickWindow>();
        window->resize(800, 700);
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Vexalune\n"
                          "Item {\n"
                          "  Item { id: scene; anchors.fill: parent\n"
                          "    StackView { id: stack; objectName: \"stack\"; anchors.fill: parent\n"
                          "      initialItem: Rectangle { MeTab { anchors.fill: parent } } }\n"
                          "    NavigatorHost { stack: stack } }\n"
                          "  GlassPopupHost { anchors.fill: parent; scene: scene }\n"
                          "}",
                          QUrl());
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_NE(root, nullptr);
        root->setParentItem(window->contentItem());
        root->setSize(QSizeF(800, 700));
        window->show();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
    }
    void closeWindow() {
        root.reset();
        window.reset();
        engine.reset();
        settle();
    }
    void settle(int rounds = 20) {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    QQuickItem* find(const QString& name) const { return findItem(window->contentItem(), name); }
    bool visible(const QString& name) const {
        QQuickItem* item = find(name);
        return item != nullptr && item->isVisible();
    }
    QString text(const QString& name) const {
        QQuickItem* item = find(name);
        return item ? item->property("text").toString() : QString();
    }
    QString subtitle(const QString& name) const {
        QQuickItem* item = find(name);
        return item ? item->property("subtitle").toString() : QString();
    }
    QQuickItem* waitFor(const QString& name) {
        QQuickItem* found = nullptr;
        waitUntil([&] {
            found = find(name);
            return found != nullptr && found->isVisible() && found->width() > 0;
        });
        // Pages and popups move in over a few hundred ms: act on them once they rest.
        QTest::qWait(300);
        return find(name);
    }
    static void scrollIntoView(QQuickItem* item) {
        for (QQuickItem* up = item->parentItem(); up != nullptr; up = up->parentItem()) {
            if (!up->inherits("QQuickFlickable")) {
                continue;
            }
            auto* content = up->property("contentItem").value<QQuickItem*>();
            const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
            const qreal maxY = std::max(0.0, up->property("contentHeight").toReal() - up->height());
            up->setProperty("contentY", std::clamp(top - up->height() / 3, 0.0, maxY));
            return;
        }
    }
    void click(const QString& name) {
        QQuickItem* item = waitFor(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        scrollIntoView(item);
        settle();
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
        settle();
    }
    // Types the text, key by key, into what has the focus.
    void keys(const QString& value) {
        for (QChar c : value) {
            QTest::keyClick(window.get(), c.toLatin1());
        }
        settle();
    }
    // Clicks into the field and types the text; the field keeps what it had before.
    void type(const QString& field, const QString& value) {
        ASSERT_NO_FATAL_FAILURE(click(field));
        ASSERT_TRUE(find(field)->hasActiveFocus()) << field.toStdString();
        keys(value);
        settle();
    }
    void clearField(const QString& field) {
        QQuickItem* item = find(field);
        ASSERT_NE(item, nullptr);
        item->setProperty("text", QString());
    }
    int depth() const { return Navigator::instance().depth(); }
    bool settled(int pages) {
        auto* stack = findItem(window->contentItem(), u"stack"_s);
        return waitUntil([&] { return depth() == pages && !stack->property("busy").toBool(); },
                         kAnswer);
    }
    bool popupsClosed() {
        return waitUntil([&] {
            auto* host = root->findChild<GlassPopupHost*>();
            return host != nullptr && host->openPopups() == 0;
        });
    }
    // Some visible text item of the window (popups included) starts with the text.
    bool shows(const QString& start) const {
        QList<QQuickItem*> pending{window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem* item = pending.takeLast();
            if (!item->isVisible()) {
                continue;
            }
            if (item->inherits("QQuickText") &&
                item->property("text").toString().startsWith(start)) {
                return true;
            }
            pending.append(item->childItems());
        }
        return false;
    }
    bool says(const QString& message) {
        return waitUntil([&] { return shown.contains(message); }, kAnswer);
    }
    // The Me card's "Log in" or "Sign up", up to the account page.
    void openAccountPage(bool signUp) {
        ASSERT_NO_FATAL_FAILURE(click(signUp ? u"meSignUp"_s : u"meLogIn"_s));
        ASSERT_TRUE(settled(2));
        ASSERT_NE(waitFor(u"accountEmail"_s), nullptr);
    }
    void submitForm(const QString& email, const QString& password) {
        clearField(u"accountEmail"_s);
        clearField(u"accountPassword"_s);
        ASSERT_NO_FATAL_FAILURE(type(u"accountEmail"_s, email));
        // Enter moves on to the password, Enter there submits.
        QTest::keyClick(window.get(), Qt::Key_Return);
        ASSERT_TRUE(find(u"accountPassword"_s)->hasActiveFocus());
        keys(password);
        QTest::keyClick(window.get(), Qt::Key_Return);
        settle();
    }
    // The error line once the request has ended.
    QString errorAfterRequest() {
        waitUntil([&] { return !find(u"accountBusy"_s)->isVisible(); }, kAnswer);
        return visible(u"accountError"_s) ? text(u"accountError"_s) : QString();
    }
    QString backupPath() const {
        return u"users/"_s + backend->currentUser()->uid + u"/data/backup"_s;
    }
    QString storedJson() const {
        return store->documents.value(backupPath())[u"json"_s][u"stringValue"_s].toString();
    }
    // A user made at the service, then signed out again.
    QString makeUser(const QString& email, const QString& password) {
        run(backend->createUser(email, password));
        const QString uid = backend->currentUser()->uid;
        run(backend->signOut());
        return uid;
    }

    testing_support::TemporaryPreferences prefs;
    QTemporaryDir configFolder;
    FakeCredentialStore credentials;
    std::unique_ptr<FakeDocumentStore> store =
        std::make_unique<FakeDocumentStore>(QString::fromLatin1(AuthEmulator::kProjectId));
    std::unique_ptr<RestCloudBackend> backend;
    std::vector<std::unique_ptr<RestCloudBackend>> retired;
    bool libraryFails = false;
    QObject receiver;
    QStringList shown;
    // What the QML engines warned of: nothing, in every test.
    QStringList warnings;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> root;
};

// The page opened for sign-up starts masked; the eye shows the password, a mode switch masks it
// again and the note follows the mode. A short password goes to the service, whose refusal is
// the weak-password text; an address taken already and one that is not an address have theirs.
TEST_F(AccountEmulatorViews, SigningUpOnTheAccountPage) {
    makeUser(u"taken@example.com"_s, u"taken-secret"_s);
    ASSERT_NO_FATAL_FAILURE(showMe());
    EXPECT_EQ(text(u"accountSubtitle"_s), u"Log in to back up your playlists and settings"_s);
    ASSERT_NO_FATAL_FAILURE(openAccountPage(/*signUp=*/true));
    EXPECT_EQ(text(u"accountScreenTitle"_s), u"Sign up"_s);
    QQuickItem* password = find(u"accountPassword"_s);
    EXPECT_EQ(password->property("echoMode").toInt(), kMasked);
    EXPECT_TRUE(visible(u"accountPasswordNote"_s));
    EXPECT_FALSE(visible(u"accountForgotPassword"_s));
    ASSERT_NO_FATAL_FAILURE(click(u"accountShowPassword"_s));
    EXPECT_EQ(password->property("echoMode").toInt(), kShown);
    ASSERT_NO_FATAL_FAILURE(click(u"accountSwitchMode"_s));
    EXPECT_EQ(text(u"accountScreenTitle"_s), u"Log in"_s);
    EXPECT_EQ(password->property("echoMode").toInt(), kMasked);
    EXPECT_FALSE(visible(u"accountPasswordNote"_s));
    EXPECT_TRUE(visible(u"accountForgotPassword"_s));
    ASSERT_NO_FATAL_FAILURE(click(u"accountSwitchMode"_s));
    EXPECT_EQ(password->property("echoMode").toInt(), kMasked);
    EXPECT_TRUE(visible(u"accountPasswordNote"_s));

    struct Case {
        QString email, password, error;
    };
    const Case refused[] = {
        {u"   "_s, u"long-enough"_s, u"Enter your email and password"_s},
        {u"new@example.com"_s, u"five5"_s, u"Password is too weak — use at least 6 characters"_s},
        {u"taken@example.com"_s, u"another-secret"_s,
         u"An account with that email already exists"_s},
        {u"not-an-address"_s, u"long-enough"_s, u"That email address isn't valid"_s},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.email.toStdString());
        ASSERT_NO_FATAL_FAILURE(submitForm(c.email, c.password));
        EXPECT_EQ(errorAfterRequest(), c.error);
        EXPECT_EQ(depth(), 2);
    }
    EXPECT_FALSE(backend->currentUser());

    // Blanks around the address go; the page closes and the card shows the new account.
    ASSERT_NO_FATAL_FAILURE(submitForm(u"  new@example.com "_s, u"long-enough"_s));
    ASSERT_TRUE(settled(1));
    ASSERT_TRUE(waitUntil([&] { return text(u"accountTitle"_s) == u"new@example.com"_s; }));
    EXPECT_EQ(text(u"accountSubtitle"_s), u"Email not verified yet"_s);
    EXPECT_TRUE(visible(u"resendLink"_s));
    EXPECT_FALSE(visible(u"meLogIn"_s));
    EXPECT_FALSE(emulator->lastOobCode(u"new@example.com"_s, u"VERIFY_EMAIL"_s).isEmpty());
}

// A wrong password, an unknown address and a disabled account all read "Wrong email or
// password"; the right one closes the page. The reset mail goes to the emulator.
TEST_F(AccountEmulatorViews, LoggingInAndTheResetMail) {
    makeUser(u"ann@example.com"_s, u"ann-secret"_s);
    const QString gone = makeUser(u"gone@example.com"_s, u"gone-secret"_s);
    emulator->disableUser(gone);
    ASSERT_NO_FATAL_FAILURE(showMe());
    ASSERT_NO_FATAL_FAILURE(openAccountPage(/*signUp=*/false));
    EXPECT_EQ(text(u"accountScreenTitle"_s), u"Log in"_s);
    EXPECT_EQ(find(u"accountPassword"_s)->property("echoMode").toInt(), kMasked);

    const std::pair<QString, QString> wrong[] = {
        {u"ann@example.com"_s, u"not-her-secret"_s},
        {u"nobody@example.com"_s, u"ann-secret"_s},
        {u"gone@example.com"_s, u"gone-secret"_s},
    };
    for (const auto& [email, password] : wrong) {
        SCOPED_TRACE(email.toStdString());
        ASSERT_NO_FATAL_FAILURE(submitForm(email, password));
        EXPECT_EQ(errorAfterRequest(), u"Wrong email or password"_s);
    }

    // "Forgot password?" needs an address; with one, the mail goes and the page stays.
    clearField(u"accountEmail"_s);
    ASSERT_NO_FATAL_FAILURE(type(u"accountEmail"_s, u"  "_s));
    ASSERT_NO_FATAL_FAILURE(click(u"accountForgotPassword"_s));
    EXPECT_EQ(errorAfterRequest(), u"Enter your email first"_s);
    clearField(u"accountEmail"_s);
    ASSERT_NO_FATAL_FAILURE(type(u"accountEmail"_s, u"ann@example.com"_s));
    ASSERT_NO_FATAL_FAILURE(click(u"accountForgotPassword"_s));
    ASSERT_TRUE(says(u"Password reset link sent to ann@example.com"_s));
    EXPECT_EQ(errorAfterRequest(), QString());
    EXPECT_FALSE(emulator->lastOobCode(u"ann@example.com"_s, u"PASSWORD_RESET"_s).isEmpty());
    EXPECT_EQ(depth(), 2);

    ASSERT_NO_FATAL_FAILURE(submitForm(u"ann@example.com"_s, u"ann-secret"_s));
    ASSERT_TRUE(settled(1));
    ASSERT_TRUE(waitUntil([&] { return text(u"accountTitle"_s) == u"ann@example.com"_s; }));
    EXPECT_TRUE(visible(u"meBackUpToAccount"_s));
    EXPECT_TRUE(visible(u"meChangePassword"_s));
}

// While a request runs the fields and buttons are disabled and the main button turns; the eye
// keeps working. A service that goes away mid-request gives the network text.
TEST_F(AccountEmulatorViews, WhileARequestRunsOnlyTheEyeWorks) {
    // An authentication service that takes the request and says nothing.
    auto silent = std::make_unique<testing_support::FakeHttpServer>();
    silent->setHandler(
        [](const testing_support::HttpRequest&) { return testing_support::HttpAnswer::silent(); });
    CloudBackend::setInstance(nullptr);
    retired.push_back(std::move(backend));
    backend = std::make_unique<RestCloudBackend>(
        configFor(silent->url().adjusted(QUrl::RemovePath), store->host()), credentials);
    CloudBackend::setInstance(backend.get());

    ASSERT_NO_FATAL_FAILURE(showMe());
    ASSERT_NO_FATAL_FAILURE(openAccountPage(/*signUp=*/false));
    ASSERT_NO_FATAL_FAILURE(submitForm(u"slow@example.com"_s, u"whatever1"_s));
    ASSERT_TRUE(waitUntil([&] { return !silent->requests().isEmpty(); }));
    EXPECT_TRUE(visible(u"accountBusy"_s));
    for (const QString& name : {u"accountEmail"_s, u"accountPassword"_s, u"accountSubmit"_s,
                                u"accountForgotPassword"_s, u"accountSwitchMode"_s}) {
        EXPECT_FALSE(find(name)->isEnabled()) << name.toStdString();
    }
    QQuickItem* password = find(u"accountPassword"_s);
    EXPECT_EQ(password->property("echoMode").toInt(), kMasked);
    ASSERT_NO_FATAL_FAILURE(click(u"accountShowPassword"_s));
    EXPECT_EQ(password->property("echoMode").toInt(), kShown);

    silent.reset();
    EXPECT_EQ(errorAfterRequest(), u"No connection — check your internet and try again"_s);
    EXPECT_TRUE(find(u"accountSubmit"_s)->isEnabled());
    EXPECT_EQ(depth(), 2);
}

// Backing up through the Me section: no question the first time, the replace question after,
// whose "Cancel" leaves the stored backup alone; restoring brings the favourites back.
TEST_F(AccountEmulatorViews, BackingUpAndRestoringThroughTheMeSection) {
    run(backend->createUser(u"bea@example.com"_s, u"bea-secret"_s));
    run(FavoritesStore::addAll({u"v1"_s}));
    ASSERT_NO_FATAL_FAILURE(showMe());
    ASSERT_TRUE(waitUntil(
        [&] { return subtitle(u"meBackUpToAccount"_s) == u"Not backed up yet"_s; }, kAnswer));

    // No backup yet: restoring says so and changes nothing.
    ASSERT_NO_FATAL_FAILURE(click(u"meRestoreFromAccount"_s));
    ASSERT_TRUE(says(u"This account has no backup yet"_s));
    EXPECT_EQ(FavoritesStore::all(), QStringList{u"v1"_s});

    ASSERT_NO_FATAL_FAILURE(click(u"meBackUpToAccount"_s));
    ASSERT_TRUE(says(u"Backed up to your account"_s));
    EXPECT_TRUE(storedJson().contains(u"\"v1\""_s));
    ASSERT_TRUE(
        waitUntil([&] { return subtitle(u"meBackUpToAccount"_s).startsWith(u"Last backup: "_s); }));

    // The second time asks; "Cancel" writes nothing.
    const qsizetype calls = store->requests().size();
    ASSERT_NO_FATAL_FAILURE(click(u"meBackUpToAccount"_s));
    ASSERT_NE(waitFor(u"dialogAction0"_s), nullptr);
    EXPECT_TRUE(shows(u"Your account already has a backup from "_s));
    ASSERT_NO_FATAL_FAILURE(click(u"dialogAction0"_s));
    ASSERT_TRUE(popupsClosed());
    settle();
    EXPECT_EQ(store->requests().size(), calls);
    EXPECT_EQ(shown.count(u"Backed up to your account"_s), 1);

    // What the backup holds comes back.
    run(FavoritesStore::removeAll({u"v1"_s}));
    ASSERT_NO_FATAL_FAILURE(click(u"meRestoreFromAccount"_s));
    ASSERT_TRUE(says(u"Restored 1 favorites and 0 playlists"_s));
    EXPECT_EQ(FavoritesStore::all(), QStringList{u"v1"_s});

    // "Replace" writes the library as it is now.
    run(FavoritesStore::removeAll({u"v1"_s}));
    ASSERT_NO_FATAL_FAILURE(click(u"meBackUpToAccount"_s));
    ASSERT_NO_FATAL_FAILURE(click(u"dialogAction1"_s));
    ASSERT_TRUE(
        waitUntil([&] { return shown.count(u"Backed up to your account"_s) == 2; }, kAnswer));
    EXPECT_FALSE(storedJson().contains(u"\"v1\""_s));
}

// A library that cannot be read never replaces a good backup with an empty one.
TEST_F(AccountEmulatorViews, AFailedLibraryReadKeepsTheCloudBackup) {
    run(backend->createUser(u"cal@example.com"_s, u"cal-secret"_s));
    run(FavoritesStore::addAll({u"v1"_s}));
    run(CloudBackupService::upload(u"{\"good\": true}"_s));
    libraryFails = true;
    ASSERT_NO_FATAL_FAILURE(showMe());
    ASSERT_TRUE(waitUntil(
        [&] { return subtitle(u"meBackUpToAccount"_s).startsWith(u"Last backup: "_s); }, kAnswer));
    ASSERT_NO_FATAL_FAILURE(click(u"meBackUpToAccount"_s));
    ASSERT_NO_FATAL_FAILURE(click(u"dialogAction1"_s));
    ASSERT_TRUE(says(u"Couldn't read your video library — try again"_s));
    EXPECT_EQ(storedJson(), u"{\"good\": true}"_s);
    EXPECT_FALSE(shown.contains(u"Backed up to your account"_s));
}

// A store that never answers: the time limit gives the network text and nothing is stored.
TEST_F(AccountEmulatorViews, AStalledStoreGivesTheNetworkText) {
    run(backend->createUser(u"dan@example.com"_s, u"dan-secret"_s));
    store->stall = true;
    CloudBackupService::setTimeLimitForTesting(500ms);
    ASSERT_NO_FATAL_FAILURE(showMe());
    // The status never loads, so backing up asks the store first, which stalls again.
    ASSERT_NO_FATAL_FAILURE(click(u"meBackUpToAccount"_s));
    ASSERT_TRUE(says(u"No connection — check your internet and try again"_s));
    EXPECT_EQ(subtitle(u"meBackUpToAccount"_s), QString());
    ASSERT_TRUE(waitUntil([&] { return find(u"meBackUpToAccount"_s)->isEnabled(); }));
    ASSERT_NO_FATAL_FAILURE(click(u"meRestoreFromAccount"_s));
    ASSERT_TRUE(waitUntil(
        [&] { return shown.count(u"No connection — check your internet and try again"_s) == 2; },
        kAnswer));
    EXPECT_TRUE(store->documents.isEmpty());
}

// "Forgot PIN?" is offered while the account that last entered the PIN right is signed in; a
// wrong password says so, the right one opens the hidden folders. Nobody signed in: no such
// button.
TEST_F(AccountEmulatorViews, TheAccountPasswordStandsInForAForgottenPin) {
    run(HiddenFoldersStore::setPin(u"2468"_s));
    run(backend->createUser(u"eve@example.com"_s, u"eve-secret"_s));
    const QString uid = backend->currentUser()->uid;
    ASSERT_NO_FATAL_FAILURE(showMe());

    // Not yet the recovery account: the dialog has only "Cancel" and "OK". The right PIN makes
    // it the recovery account.
    ASSERT_NO_FATAL_FAILURE(click(u"meHiddenFolders"_s));
    ASSERT_NE(waitFor(u"pinField"_s), nullptr);
    EXPECT_FALSE(visible(u"pinForgot"_s));
    keys(u"2468"_s);
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(settled(2));
    EXPECT_EQ(HiddenFoldersStore::recoveryAccount(), uid);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(settled(1));

    ASSERT_NO_FATAL_FAILURE(click(u"meHiddenFolders"_s));
    ASSERT_NO_FATAL_FAILURE(click(u"pinForgot"_s));
    QQuickItem* field = waitFor(u"recoveryPassword"_s);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_EQ(field->property("echoMode").toInt(), kMasked);
    keys(u"not-eves"_s);
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(says(u"Wrong password"_s));
    EXPECT_EQ(depth(), 1);

    ASSERT_NO_FATAL_FAILURE(click(u"meHiddenFolders"_s));
    ASSERT_NO_FATAL_FAILURE(click(u"pinForgot"_s));
    ASSERT_NE(waitFor(u"recoveryPassword"_s), nullptr);
    keys(u"eve-secret"_s);
    ASSERT_NO_FATAL_FAILURE(click(u"recoveryOk"_s));
    ASSERT_TRUE(settled(2));
    EXPECT_TRUE(HiddenFoldersStore::hasPin()) << "the PIN stays as it was";
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(settled(1));

    // Signed out, nothing stands in for the PIN.
    run(backend->signOut());
    ASSERT_NO_FATAL_FAILURE(click(u"meHiddenFolders"_s));
    ASSERT_NE(waitFor(u"pinField"_s), nullptr);
    EXPECT_FALSE(visible(u"pinForgot"_s));
    ASSERT_NO_FATAL_FAILURE(click(u"pinCancel"_s));
    ASSERT_TRUE(popupsClosed());
}

// The whole road with cloud.json pointing at the emulator and the peer.
TEST_F(AccountEmulatorViews, SignUpBackUpRestartRestoreAndDelete) {
    run(FavoritesStore::addAll({u"v2"_s}));
    ASSERT_NO_FATAL_FAILURE(showMe());
    ASSERT_NO_FATAL_FAILURE(openAccountPage(/*signUp=*/true));
    ASSERT_NO_FATAL_FAILURE(submitForm(u"fay@example.com"_s, u"fay-secret"_s));
    ASSERT_TRUE(settled(1));
    ASSERT_TRUE(waitUntil([&] { return text(u"accountTitle"_s) == u"fay@example.com"_s; }));
    ASSERT_TRUE(waitUntil(
        [&] { return subtitle(u"meBackUpToAccount"_s) == u"Not backed up yet"_s; }, kAnswer));
    ASSERT_NO_FATAL_FAILURE(click(u"meBackUpToAccount"_s));
    ASSERT_TRUE(says(u"Backed up to your account"_s));
    const QString uid = backend->currentUser()->uid;

    // A restart: a new back end over the same stored credentials signs the user back in
    // without asking.
    closeWindow();
    run(FavoritesStore::removeAll({u"v2"_s}));
    ASSERT_NO_FATAL_FAILURE(startBackend());
    ASSERT_TRUE(backend->currentUser());
    EXPECT_EQ(backend->currentUser()->uid, uid);
    ASSERT_NO_FATAL_FAILURE(showMe());
    EXPECT_EQ(text(u"accountTitle"_s), u"fay@example.com"_s);
    EXPECT_FALSE(visible(u"meLogIn"_s));
    ASSERT_TRUE(waitUntil(
        [&] { return subtitle(u"meBackUpToAccount"_s).startsWith(u"Last backup: "_s); }, kAnswer));
    ASSERT_NO_FATAL_FAILURE(click(u"meRestoreFromAccount"_s));
    ASSERT_TRUE(says(u"Restored 1 favorites and 0 playlists"_s));
    EXPECT_EQ(FavoritesStore::all(), QStringList{u"v2"_s});

    // Signed out, then in again on the account page.
    ASSERT_NO_FATAL_FAILURE(click(u"meSignOut"_s));
    ASSERT_NO_FATAL_FAILURE(click(u"dialogAction1"_s));
    ASSERT_TRUE(waitUntil([&] { return text(u"accountTitle"_s) == u"Not signed in"_s; }, kAnswer));
    EXPECT_TRUE(credentials.secrets.isEmpty()) << "signing out forgets the stored session";
    ASSERT_NO_FATAL_FAILURE(openAccountPage(/*signUp=*/false));
    ASSERT_NO_FATAL_FAILURE(submitForm(u"fay@example.com"_s, u"fay-secret"_s));
    ASSERT_TRUE(settled(1));
    ASSERT_TRUE(waitUntil([&] { return text(u"accountTitle"_s) == u"fay@example.com"_s; }));

    // Deleting takes the backup and the account.
    ASSERT_NO_FATAL_FAILURE(click(u"meDeleteAccount"_s));
    ASSERT_NE(waitFor(u"deletePassword"_s), nullptr);
    keys(u"fay-secret"_s);
    ASSERT_NO_FATAL_FAILURE(click(u"deleteAccountOk"_s));
    ASSERT_TRUE(says(u"Account deleted"_s));
    ASSERT_TRUE(waitUntil([&] { return text(u"accountTitle"_s) == u"Not signed in"_s; }, kAnswer));
    EXPECT_TRUE(store->documents.isEmpty());
    EXPECT_EQ(
        emulator
            ->call("POST",
                   u"/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=demo-key"_s,
                   {{u"email"_s, u"fay@example.com"_s},
                    {u"password"_s, u"fay-secret"_s},
                    {u"returnSecureToken"_s, true}})
            .status,
        400);
}

} // namespace
