/*
 * Runs a private D-Bus session bus and, if asked, gnome-keyring-daemon on it with an unlocked
 * login keyring, so that tests do not touch the user's own secrets. The constructor prepares
 * folders, bus and daemon in that order and stops at the first failure, with the reason in
 * m_error. It returns only after the daemon owns the Secret Service name or the wait for it has
 * failed. environment() points the home and XDG folders of both processes into the temporary
 * folder. useAsSessionBus() then turns this process to the private bus.
 */
#include "peers/gnome_keyring.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace testing_peers {

namespace {
// The name under which Secret Service clients look for a provider. Its owner appearing on the bus
// is the sign that the daemon is ready.
const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

// A session bus that starts nothing on demand: with the standard configuration the bus would
// start the system's keyring daemon by itself.
QByteArray busConfig(const QString& folder) {
    // The bus makes its socket inside the folder, and the only service folder it knows is left
    // empty. The policy has to allow names and messages explicitly, or the daemon could not take
    // its name.
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:dir=" +
           folder.toUtf8() +
           "</listen>\n"
           "  <servicedir>" +
           folder.toUtf8() +
           "/no-services</servicedir>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}
} // namespace

GnomeKeyring::GnomeKeyring(bool withKeyring) {
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    const QDir folder(m_folder.path());
    for (const char* name : {"home", "data", "config", "cache", "runtime", "no-services"}) {
        folder.mkpath(QString::fromLatin1(name));
    }
    // The XDG rules require a runtime folder that only its owner can enter.
    QFile::setPermissions(folder.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString configPath = folder.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) || config.write(busConfig(m_folder.path())) < 0) {
        m_error = QStringLiteral("cannot write the bus configuration");
        return;
    }
    // Closing writes out what is still buffered. The bus reads this file as it starts, so it has
    // to be complete by then.
    config.close();
    m_bus = std::make_unique<testing_support::PrivateBus>(
        testing_support::PrivateBus::Options{configPath, environment()});
    if (m_bus->address().isEmpty()) {
        m_error = QStringLiteral("the private bus did not start");
        return;
    }
    // This gives a bus on which nobody owns the Secret Service name, for tests of a system without
    // a keyring. It is not an error.
    if (!withKeyring) {
        return;
    }
    QProcessEnvironment daemonEnvironment = environment();
    // environment() removes the session bus address it inherited, so the private one has to be
    // added for the daemon.
    daemonEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    m_daemon.setProcessEnvironment(daemonEnvironment);
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    // In the foreground the daemon stays our own child, so its state can be watched and the
    // destructor can end it.
    m_daemon.start(QStringLiteral("gnome-keyring-daemon"),
                   {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                    QStringLiteral("--components=secrets")});
    if (!m_daemon.waitForStarted(5000)) {
        m_error = QStringLiteral("cannot start gnome-keyring-daemon (is gnome-keyring installed?)");
        return;
    }
    // The login keyring's password, read up to the end of input.
    m_daemon.write("test");
    m_daemon.waitForBytesWritten(5000);
    // The end of input completes the password. With the channel left open the daemon would go on
    // waiting for more.
    m_daemon.closeWriteChannel();
    // When the wait fails, the daemon may still be running; the destructor ends it.
    if (!waitForSecretService()) {
        m_error = QStringLiteral("gnome-keyring-daemon did not take the Secret Service name: ") +
                  QString::fromLocal8Bit(m_daemon.readAll());
    }
}

GnomeKeyring::~GnomeKeyring() {
    // SIGTERM comes first, and SIGKILL only if the daemon is still there after five seconds.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
}

QString GnomeKeyring::busAddress() const {
    return m_bus ? m_bus->address() : QString();
}

void GnomeKeyring::useAsSessionBus() const {
    // Has to come before this process first uses QDBusConnection::sessionBus(), because Qt
    // connects once and keeps that connection.
    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress().toUtf8());
}

QProcessEnvironment GnomeKeyring::environment() const {
    // Starts from the inherited variables, so PATH and the like still work, and replaces only
    // those that lead to the user's own files and bus.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QDir folder(m_folder.path());
    environment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       folder.filePath(QStringLiteral("runtime")));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

bool GnomeKeyring::waitForSecretService() {
    bool owned = false;
    {
        // A connection with a name of its own leaves Qt's shared session bus alone. The inner
        // block ends this object's life before disconnectFromBus(), since the connection stays
        // open as long as an object still refers to it.
        QDBusConnection bus =
            QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("keyring-peer-probe"));
        QElapsedTimer clock;
        clock.start();
        // Gives up after ten seconds, or earlier when the bus connection is lost or the daemon has
        // exited.
        while (bus.isConnected() && clock.elapsed() < 10000 &&
               m_daemon.state() != QProcess::NotRunning) {
            if (bus.interface()->isServiceRegistered(kSecrets)) {
                owned = true;
                break;
            }
            // Also notices a daemon that exits.
            m_daemon.waitForFinished(20);
        }
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("keyring-peer-probe"));
    return owned;
}

} // namespace testing_peers
