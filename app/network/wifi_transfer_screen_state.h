#pragma once

// The state of the Wi-Fi transfer screen: it starts the Wi-Fi upload server, shows the page's
// address (the wake lock held exactly while it shows), lists the files that arrive, newest
// first, and tells the network tab on leaving whether any arrived (`receivedAny`, the page's
// route result), so that the library is reloaded. Its view shows the first of these that holds:
// busy, unsupported, stopped (the server stopped itself after wrong addresses), offline (no LAN
// address, or the listener could not be bound) and running. "Try again" starts anew, with a new
// address.
//
// Owns the server, made on first use with WifiTransferServer::publicDirectoryFor as its folder
// chooser; destroying the state stops it (in the background while the event loop runs) and
// releases the wake lock. Made by its view; UI thread.

#include "app/async/alive_guard.h"
#include "app/network/wifi_transfer_screen_environment.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class WakeLock;

class WifiTransferScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "busy", "unsupported", "stopped", "offline" or "running".
    Q_PROPERTY(QString view READ view NOTIFY changed FINAL)
    // The page's URL while running, else empty.
    Q_PROPERTY(QString address READ address NOTIFY changed FINAL)
    // Each row, newest first: {"name" (without its folder), "size" (formatBytes), "path"}.
    Q_PROPERTY(QVariantList received READ received NOTIFY changed FINAL)
    Q_PROPERTY(bool receivedAny READ receivedAny NOTIFY changed FINAL)

public:
    explicit WifiTransferScreenState(QObject* parent = nullptr);
    ~WifiTransferScreenState() override;

    bool busy() const { return m_busy; }
    bool supported() const { return m_supported; }
    bool stopped() const { return m_stopped; }
    const std::optional<QString>& addressShown() const { return m_address; }
    QString view() const;
    QString address() const { return m_address.value_or(QString()); }
    const QVariantList& received() const { return m_received; }
    bool receivedAny() const { return !m_received.isEmpty(); }

    // Starts the server anew (a new address) and shows what came of it.
    Q_INVOKABLE void tryAgain();
    // Puts the address on the clipboard and says so.
    Q_INVOKABLE void copyLink();

    // One start, as the constructor and "Try again" run it; completes when it is shown.
    QCoro::Task<void> start();

    // Whether a phone at that SDK level receives (Android 11, level 30, and newer).
    static bool supportedAtSdkLevel(int level) { return level > 29; }

    // Replaces the environment for the states made afterwards (tests); {} restores it.
    static void setEnvironmentForTesting(WifiTransferScreenEnvironment environment);

Q_SIGNALS:
    void changed();

private:
    void onReceived(const QString& file);
    void onStopped();
    WakeLock& wakeLock() const;

    WifiTransferScreenEnvironment m_environment;
    std::unique_ptr<WakeLock> m_ownLock;
    std::unique_ptr<WifiTransferServer> m_server;
    bool m_busy = true;
    bool m_supported = true;
    bool m_stopped = false;
    std::optional<QString> m_address;
    QVariantList m_received;
    quint64 m_run = 0;         // each start moves it on; an older start applies nothing
    async::AliveGuard m_alive; // last: dies first
};
