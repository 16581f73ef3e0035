/*
 * Sends one Notify call over the session bus and returns without learning whether it was shown.
 */
#include "app/network/download_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

void notifyDesktop(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The order and the D-Bus types are fixed by the notification interface, hence the explicit
    // uint and int. Zero replaces no earlier notification, and -1 leaves the display time to the
    // server.
    call << QStringLiteral("Vexalune") << uint(0) << QStringLiteral("vexalune") << summary << body
         << QStringList() << QVariantMap() << int(-1);
    // No answer is awaited: a missing notification server costs nothing.
    call.setAutoStartService(false);
    bus.asyncCall(call);
}
