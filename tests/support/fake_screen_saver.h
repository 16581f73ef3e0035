#pragma once

// The desktop's screen saver on a test bus (org.freedesktop.ScreenSaver): it hands out a cookie
// for every Inhibit and records every call. Register it with
//     connection.registerService("org.freedesktop.ScreenSaver");
//     connection.registerObject("/org/freedesktop/ScreenSaver", &saver,
//                               QDBusConnection::ExportAllSlots);
// Test thread.

#include <QObject>
#include <QSet>
#include <QStringList>

namespace testing_support {

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    // "Inhibit <application> <reason>" and "UnInhibit <cookie>", in order.
    QStringList calls;
    // The cookies handed out and not given back.
    QSet<uint> held;

public Q_SLOTS:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);

private:
    uint m_next = 41;
};

} // namespace testing_support
