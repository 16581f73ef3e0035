#pragma once

// A private D-Bus message bus (dbus-daemon) for the lifetime of the object, so tests can put
// fake desktop services on it without a session bus. Test thread only.

#include <QProcess>
#include <QString>

namespace testing_support {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    const QString& address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

} // namespace testing_support
