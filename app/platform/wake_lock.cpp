/*
 * Turns enable and release into Inhibit and UnInhibit calls, with the cookie from the reply as the
 * only record of a held inhibition. m_wanted keeps what the latest call asked for and m_asking
 * marks a request in flight, so the two coroutines may overlap: once its answer comes, enable
 * looks at m_wanted again and either keeps the cookie or gives it straight back.
 */
#include "app/platform/wake_lock.h"

#include <qcoro/qcorosignal.h>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QPointer>

namespace {

Q_LOGGING_CATEGORY(lcWakeLock, "vexalune.wakelock")

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
constexpr int kTimeoutMs = 5000;

QDBusMessage unInhibit(uint cookie) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    message << cookie;
    return message;
}

} // namespace

WakeLock::WakeLock(QDBusConnection connection, QObject* parent)
    : QObject(parent), m_connection(std::move(connection)) {}

WakeLock::~WakeLock() {
    if (m_cookie && m_connection.isConnected()) {
        // A destructor cannot wait for an answer, so the message is sent without one.
        m_connection.call(unInhibit(*m_cookie), QDBus::NoBlock);
    }
}

WakeLock& WakeLock::system() {
    static WakeLock* lock = new WakeLock();
    return *lock;
}

QCoro::Task<void> WakeLock::enable() {
    m_wanted = true;
    // An enable during a pending one only sets m_wanted again: enable, release, enable before the
    // answer makes one request and keeps its cookie.
    if (m_cookie || m_asking || !m_connection.isConnected()) {
        co_return;
    }
    m_asking = true;
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    message << QStringLiteral("Vexalune") << QStringLiteral("Casting");
    QPointer<WakeLock> self(this);
    QDBusPendingCallWatcher watcher(m_connection.asyncCall(message, kTimeoutMs));
    if (!watcher.isFinished()) {
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    }
    if (!self) {
        co_return;
    }
    // Cleared before the reply is examined, so a refusal leaves the next enable free to ask again.
    m_asking = false;
    const QDBusPendingReply<uint> reply = watcher;
    if (reply.isError()) {
        qCDebug(lcWakeLock) << "the screen saver refused:" << reply.error().message();
        co_return;
    }
    if (!m_wanted) {
        // Released while the answer was on its way.
        m_connection.call(unInhibit(reply.value()), QDBus::NoBlock);
        co_return;
    }
    m_cookie = reply.value();
}

QCoro::Task<void> WakeLock::release() {
    m_wanted = false;
    if (!m_cookie) {
        co_return;
    }
    // Emptied before the wait: a second release then sends nothing, and an enable meanwhile asks
    // for a new cookie.
    const uint cookie = *std::exchange(m_cookie, std::nullopt);
    QPointer<WakeLock> self(this);
    QDBusPendingCallWatcher watcher(m_connection.asyncCall(unInhibit(cookie), kTimeoutMs));
    if (!watcher.isFinished()) {
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    }
    if (self && watcher.isError()) {
        qCDebug(lcWakeLock) << "the screen saver did not take the release:"
                            << watcher.error().message();
    }
}
