#pragma once

// avahi-daemon as a real mDNS responder in the private test network (in_test_network.sh): it
// publishes one Cast receiver, "_googlecast._tcp" with the TXT entry "fn=Living Room" on port
// 8009, on lo only. The daemon wants its run folder owned by its own user while only root is
// mapped into the test's user namespace, so start() mounts a tmpfs on /run and copies of
// /etc/passwd and /etc/group in which the avahi user is uid 0, and binds a folder holding the
// service file on /etc/avahi/services; all of it inside the test's own mount namespace. It waits
// for the service to be established. stop() ends the daemon with SIGTERM. UI thread.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testing_support {

class AvahiPeer {
public:
    static const QString friendlyName;
    static constexpr quint16 port = 8009;

    AvahiPeer();
    ~AvahiPeer();

    // Empty on success, else what went wrong (a missing program is a failure).
    QString start();
    // Empty when the daemon exited with status 0 after SIGTERM, else what went wrong.
    QString stop();
    // What the daemon printed so far.
    QString log() const { return log_; }

private:
    QString mount(const QStringList& arguments);

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> daemon_;
    QString log_;
};

} // namespace testing_support
