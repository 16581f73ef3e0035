/*
 * Runs the update check a user asks for and puts its outcome on screen. A check ends in a passing
 * message or, when a build is on offer, in the dialog, which can also be opened directly. The
 * dialog coroutine waits for one answer and acts on it through UpdateService. Both coroutines are
 * suspended while the screen or window may go away, so what they use afterwards is held by guarded
 * pointer or in their own frame.
 */
#include "app/account/update_actions.h"

#include "app/account/update_service.h"
#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/look/glass_popup_host.h"
#include "app/look/glass_popup_relay.h"
#include "app/look/snackbars.h"
#include "app/shell/app_language.h"

#include <qcoro/qcorosignal.h>

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcUpdate, "vexalune.update")

namespace {
const QUrl kDialog(QStringLiteral("qrc:/Vexalune/account/UpdateDialog.qml"));
} // namespace

QCoro::Task<void> UpdateActions::checkForUpdatesNow(QPointer<QObject> context) {
    Snackbars& messages = Snackbars::instance();
    const AppStrings& strings = AppStrings::of(context);
    const QString checking = strings.checkingForUpdates();
    messages.show(checking, kCheckingDuration);
    const UpdateCheck result = co_await UpdateService::check();
    // Taken away before the context is tested, so the message does not linger when the calling
    // screen has closed meanwhile. The kept text names the message to hide.
    messages.hide(checking);
    if (!context) {
        co_return;
    }
    switch (result.status) {
    case UpdateStatus::unavailable:
        messages.show(strings.updateCheckFailed());
        break;
    case UpdateStatus::upToDate:
        messages.show(strings.latestVersion());
        break;
    case UpdateStatus::available:
        if (result.info) {
            co_await showUpdateDialog(*result.info);
        }
        break;
    }
}

// Takes the info by value because the coroutine still needs its build and address after the long
// wait for an answer.
QCoro::Task<void> UpdateActions::showUpdateDialog(UpdateInfo info, bool fromLaunch) {
    GlassPopupHost* host = GlassPopupHost::current();
    QQmlEngine* engine = host ? qmlEngine(host) : nullptr;
    if (!engine) {
        qCWarning(lcUpdate) << "No window to show the update dialog in";
        co_return;
    }
    const AppStrings& strings = AppStrings::current();
    // Cuts the tag to its language part, since notes() compares the whole string: "my-MM" becomes
    // "my" and finds the Burmese notes.
    const QString language = AppLanguage::locale().bcp47Name().section(u'-', 0, 0);
    // The component must be ready at once, as nothing here waits for loading; one still loading
    // would be treated as failed below.
    QQmlComponent component(engine, kDialog, QQmlComponent::PreferSynchronous);
    if (!component.isReady()) {
        qCWarning(lcUpdate) << "The update dialog could not be loaded:" << component.errorString();
        co_return;
    }
    QObject* made = component.createWithInitialProperties(
        {{QStringLiteral("parent"), QVariant::fromValue<QQuickItem*>(host)},
         {QStringLiteral("titleText"), strings.updateAvailableTitle(info.version)},
         {QStringLiteral("notes"), info.notes(language).value_or(QString())}},
        qmlContext(host) ? qmlContext(host) : engine->rootContext());
    if (!made) {
        qCWarning(lcUpdate) << "The update dialog could not be made:" << component.errorString();
        co_return;
    }
    // The QML engine's garbage collector must not take the dialog during the wait. Its parent is
    // the host, so it goes with the host if it is not deleted here first.
    QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
    made->setParent(host);
    // Becomes null if the host takes the dialog down during the wait, which keeps the
    // deleteLater() below off a dead object.
    QPointer<QObject> dialog = made;
    GlassPopupRelay relay(made);
    QMetaObject::invokeMethod(made, "open");
    const QVariant answer = co_await qCoro(&relay, &GlassPopupRelay::answered);
    if (dialog) {
        dialog->deleteLater();
    }
    const QString choice = answer.toString();
    if (choice == QStringLiteral("later")) {
        if (fromLaunch) {
            UpdateService::dismiss(info.build);
        }
    } else if (choice == QStringLiteral("download")) {
        // The last use of the info, so it can be moved into the detached task.
        async::detach(UpdateService::download(std::move(info)), QStringLiteral("update download"));
    }
}
