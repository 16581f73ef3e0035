#pragma once

// A private D-Bus message bus (dbus-daemon) for the lifetime of the object, so tests can put
// fake desktop services on it without a session bus. Test thread only.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace testing_support {

class PrivateBus {
public:
    struct Options {
        // A bus configuration of its own (e.g. one that starts no services on demand); empty
        // for the standard session configuration.
        QString configFile;
        // The daemon's environment, which the services it starts inherit.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    };

    PrivateBus();
    explicit PrivateBus(const Options& options);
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
