#pragma once

// A real Secret Service: gnome-keyring-daemon (secrets component only) on a private D-Bus,
// its login keyring created and unlocked with the password "test", for the lifetime of the
// object. Home, data, config and runtime folders are temporary, and the bus starts no services
// on demand, so nothing touches the user's own keyring. Test thread only.
//
// Without a daemon (withKeyring false) it is a bare private bus on which no Secret Service
// answers: the keychain's calls fail there.
//
// Point the process at it with useAsSessionBus() before its first keychain call: the keychain
// library connects to the session bus once per process.

#include "support/private_bus.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testing_peers {

class GnomeKeyring {
public:
    explicit GnomeKeyring(bool withKeyring = true);
    ~GnomeKeyring();
    GnomeKeyring(const GnomeKeyring&) = delete;
    GnomeKeyring& operator=(const GnomeKeyring&) = delete;

    // Empty when the bus (and the daemon, when asked for) runs; else what went wrong.
    const QString& error() const { return m_error; }
    QString busAddress() const;

    // Sets DBUS_SESSION_BUS_ADDRESS of this process to the private bus.
    void useAsSessionBus() const;

private:
    QProcessEnvironment environment() const;
    bool waitForSecretService();

    QTemporaryDir m_folder;
    std::unique_ptr<testing_support::PrivateBus> m_bus;
    QProcess m_daemon;
    QString m_error;
};

} // namespace testing_peers
