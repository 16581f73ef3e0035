#pragma once

// Keeps the screen awake while something plays elsewhere (a cast): the desktop's screen saver is
// asked over D-Bus (org.freedesktop.ScreenSaver Inhibit, released with UnInhibit by its
// cookie). Without a session bus or a screen saver it does nothing; failures are logged, never
// thrown. Owns the inhibition cookie it holds. UI thread.

#include <qcoro/qcorotask.h>

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

class WakeLock : public QObject {
    Q_OBJECT

public:
    explicit WakeLock(QDBusConnection connection = QDBusConnection::sessionBus(),
                      QObject* parent = nullptr);
    ~WakeLock() override;

    // The application's lock on the session bus.
    static WakeLock& system();

    // Asks the screen saver to stay off; nothing while already held.
    QCoro::Task<void> enable();
    // Gives the inhibition back; nothing while not held. A release during a pending enable
    // gives the cookie back as soon as it arrives.
    QCoro::Task<void> release();

    bool held() const { return m_cookie.has_value(); }

private:
    QDBusConnection m_connection;
    std::optional<uint> m_cookie;
    bool m_wanted = false;
    bool m_asking = false;
};
