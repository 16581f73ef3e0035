// The settings page (top and scrolled), the PIN dialog, the hidden-folders page, the licence page,
// the Me section and the update dialog in a window, saved as pictures for the README (not a test):
//   account_gallery <folder>
// It keeps its preferences in a temporary folder, sets a PIN and hides two folders, then shows
// each view in turn and saves settings.png, settings-scrolled.png, pin-dialog.png,
// hidden-folders.png, licenses.png, me-tab.png, me-signed-in.png, me-log-in.png,
// account-screen.png and update-dialog.png into the folder.
#include "app/account/account_service.h"
#include "app/account/hidden_folders_screen_state.h"
#include "app/account/pin_actions.h"
#include "app/account/update_actions.h"
#include "app/async/detach.h"
#include "app/library/stores/hidden_folders_store.h"
#include "app/platform/cloud_backend.h"
#include "app/platform/preferences.h"
#include "app/shell/navigator.h"
#include "support/fake_cloud_backend.h"
#include "tests/app/account/named_folder.h"
#include "tests/support/gallery_window.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>
#include <cstdio>

// Walks one window through a fixed series of views and saves a picture of each. main prepares
// temporary preferences, a made-up folder source and the QML scene, then starts a detached
// coroutine that fills the hidden-folder store, shows the scene and hands over to shoot. That
// coroutine runs inside the event loop of main and ends it when the last picture is saved. The
// views share process-wide state (navigator, cloud back end, the accounts flag), so shoot brings
// each back before moving to a view that expects it otherwise.
Q_IMPORT_QML_PLUGIN(VexalunePlugin)

namespace {

using namespace std::chrono_literals;
using testing_support::GalleryWindow;
using testing_support::pause;

// The waits are fixed times, not conditions: each must outlast the loading and animation before
// its picture. An item that find does not return only skips its own step, and the run goes on to
// the next view.
QCoro::Task<void> shoot(GalleryWindow& gallery) {
    co_await pause(800ms);
    gallery.save("settings.png");
    // The rest of the page, scrolled to its end.
    if (QQuickItem* list = gallery.find(QStringLiteral("settingsList"))) {
        // The largest scroll offset is the content height less the visible height: 2000 of content
        // in a list 900 high gives 1100.
        list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
        co_await pause(300ms);
        gallery.save("settings-scrolled.png");
        // Back to the top, so that the page behind the PIN dialog looks as it does in the first
        // picture.
        list->setProperty("contentY", 0);
    }

    // The PIN dialog of "Change PIN", with two digits typed.
    async::detach(PinActions::askPin(QStringLiteral("Enter current PIN")));
    // The question is detached because its answer comes only from the cancel click further down;
    // awaiting it here would never reach that click.
    co_await pause(600ms);
    if (QQuickItem* field = gallery.find(QStringLiteral("pinField"))) {
        field->setProperty("text", QStringLiteral("12"));
    }
    co_await pause(300ms);
    gallery.save("pin-dialog.png");
    if (QObject* cancel = gallery.find(QStringLiteral("pinCancel"))) {
        // Emits the button's signal directly, so no mouse position is needed. The question must be
        // over before the next page is pushed.
        QMetaObject::invokeMethod(cancel, "clicked");
    }
    co_await pause(600ms);

    async::detach(Navigator::instance().push(QStringLiteral("HiddenFoldersScreen")));
    co_await pause(900ms);
    gallery.save("hidden-folders.png");
    // Returns to the settings page, so the next push starts from the same stack.
    Navigator::instance().popToRoot();
    co_await pause(600ms);

    async::detach(Navigator::instance().push(QStringLiteral("LicensesScreen")));
    co_await pause(900ms);
    gallery.save("licenses.png");
    Navigator::instance().popToRoot();
    co_await pause(600ms);

    if (QQuickItem* me = gallery.find(QStringLiteral("meLayer"))) {
        // The layer is declared after the stack in the scene and so covers it; hiding it again
        // uncovers the pages for the later pictures.
        me->setVisible(true);
        co_await pause(600ms);
        gallery.save("me-tab.png");
        me->setVisible(false);
        co_await pause(300ms);
    }

    // The same section for a signed-in user whose address is not verified yet, over the fake
    // back end of the tests.
    testing_support::FakeCloudBackend backend;
    backend.account = testing_support::FakeCloudBackend::Account{QStringLiteral("u1"),
                                                                 QStringLiteral("ann@example.org"),
                                                                 QStringLiteral("secret1"),
                                                                 false,
                                                                 {QStringLiteral("password")}};
    CloudBackupFields stored;
    stored.json = QStringLiteral("{}");
    stored.updatedAt = backend.serverTime;
    // Keyed by the uid of the account above, so the signed-in user has a backup, dated with the
    // fake's server time.
    backend.documents.insert(QStringLiteral("u1"), stored);
    // Only a pointer to a local of this coroutine is handed over, so it has to be taken back
    // before shoot ends.
    CloudBackend::setInstance(&backend);
    AccountService::available = true;
    if (QQuickItem* signedIn = gallery.find(QStringLiteral("meSignedIn"))) {
        // The Loader builds its section only now, with the back end and the flag already in place;
        // the section of the earlier picture was created without them.
        signedIn->setProperty("active", true);
        co_await pause(1200ms);
        gallery.save("me-signed-in.png");
        // Signed out with accounts available: the card offers "Log in" and "Sign up".
        backend.signOutNow();
        co_await pause(600ms);
        gallery.save("me-log-in.png");
        signedIn->setProperty("active", false);
        co_await pause(300ms);
    }

    // The account page in sign-up mode after the service refused a short password.
    backend.authFailure = QStringLiteral("weak-password");
    async::detach(Navigator::instance().push(QStringLiteral("AccountScreen"),
                                             {{QStringLiteral("signUp"), true}}));
    co_await pause(900ms);
    if (QQuickItem* email = gallery.find(QStringLiteral("accountEmail"))) {
        email->setProperty("text", QStringLiteral("ann@example.org"));
    }
    if (QQuickItem* password = gallery.find(QStringLiteral("accountPassword"))) {
        // Five characters, to fit the weak-password code that the fake was given above.
        password->setProperty("text", QStringLiteral("five5"));
    }
    if (QObject* submit = gallery.find(QStringLiteral("accountSubmit"))) {
        QMetaObject::invokeMethod(submit, "clicked");
    }
    co_await pause(600ms);
    gallery.save("account-screen.png");
    Navigator::instance().popToRoot();
    co_await pause(600ms);
    // Both are undone while the fake still exists, and the update dialog is then shown without
    // accounts.
    AccountService::available = false;
    CloudBackend::setInstance(nullptr);

    UpdateInfo info;
    info.version = QStringLiteral("1.1.0");
    info.build = 4;
    info.notesEn = QStringLiteral("Backups restore in one step, and the PIN dialog is new.");
    async::detach(UpdateActions::showUpdateDialog(info, true));
    co_await pause(800ms);
    gallery.save("update-dialog.png");
    // Makes exec return 0, which main passes on as the exit code.
    QGuiApplication::quit();
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the first Quick window is created; the software renderer needs no
    // graphics card.
    QQuickWindow::setSceneGraphBackend(QStringLiteral("software"));
    QGuiApplication app(argc, argv);
    // Qt's own options, such as -platform, are already taken out of this list, so index 1 is the
    // folder even when they are given.
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: account_gallery <folder>\n");
        return 2;
    }
    // Declared before the preferences, so it is destroyed after them and the database is closed
    // before its folder is deleted.
    QTemporaryDir data;
    std::unique_ptr<Preferences> preferences =
        Preferences::open(QDir(data.path()).filePath(QStringLiteral("preferences.sqlite3")));
    Preferences::setInstance(preferences.get());

    // The ids equal the paths hidden in start below; a differing id would leave a hidden path
    // without its folder here.
    HiddenFoldersScreenState::setFolderSourceForTesting([]() -> QCoro::Task<QList<MediaFolderPtr>> {
        co_return QList<MediaFolderPtr>{
            std::make_shared<account_testing::NamedFolder>(
                QStringLiteral("/home/me/Videos/Private"), QStringLiteral("Private")),
            std::make_shared<account_testing::NamedFolder>(
                QStringLiteral("/home/me/Videos/Family 2019"), QStringLiteral("Family 2019"))};
    });

    GalleryWindow gallery(args.at(1), QSize(720, 900));
    // Later children are drawn over earlier ones, so popups cover the pages and the snackbar host
    // covers everything. shoot looks up 'meLayer' and 'meSignedIn' by these object names, so both
    // places must change together.
    const char* const scene =
        "import QtQuick\nimport QtQuick.Controls\nimport Vexalune\n"
        "Item {\n"
        "  Item { id: scene; anchors.fill: parent\n"
        "    StackView { id: stack; anchors.fill: parent\n"
        "      initialItem: SettingsScreen {} }\n"
        "    NavigatorHost { stack: stack } }\n"
        "  GlassPopupHost { anchors.fill: parent; scene: scene }\n"
        "  Rectangle { objectName: 'meLayer'; visible: false; anchors.fill: parent\n"
        "    color: AppTheme.background\n"
        "    MeTab { anchors.fill: parent; videoCount: 128; totalBytes: 73400320000\n"
        "      playlistCount: 5; favoriteCount: 12 } }\n"
        "  Loader { objectName: 'meSignedIn'; active: false; anchors.fill: parent\n"
        "    sourceComponent: Rectangle { color: AppTheme.background\n"
        "      MeTab { anchors.fill: parent; videoCount: 128; totalBytes: 73400320000\n"
        "        playlistCount: 5; favoriteCount: 12 } } }\n"
        "  SnackbarHost { anchors.fill: parent }\n"
        "}";
    // A coroutine lambda keeps its captures in the closure object, not in its own frame. The named
    // variable lives until main returns; a temporary would be gone after the first suspension.
    const auto start = [&]() -> QCoro::Task<void> {
        // Stored before the scene loads, so the settings page finds the PIN and the hidden folders
        // from the start.
        co_await HiddenFoldersStore::setPin(QStringLiteral("2468"));
        co_await HiddenFoldersStore::setHidden(QStringLiteral("/home/me/Videos/Private"), true);
        co_await HiddenFoldersStore::setHidden(QStringLiteral("/home/me/Videos/Family 2019"), true);
        if (!gallery.show(scene)) {
            QGuiApplication::exit(1);
            co_return;
        }
        co_await shoot(gallery);
    };
    async::detach(start());
    const int code = app.exec();
    // The window goes first, while the preferences its views may read are still set.
    gallery.close();
    Preferences::setInstance(nullptr);
    return code;
}
