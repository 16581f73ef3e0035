/*
 * Runs avahi-daemon with its own configuration, service file and user entries, and reports each
 * failure as text, with an empty string for success. start() first checks the environment variable
 * that marks the test network, because its mounts cover /run and files in /etc. It writes the
 * files, mounts them, launches the daemon and reads its output until the service is established.
 * The output gathers in log_, which start() and stop() both fill and quote in their messages.
 * stop() takes the process out of daemon_, so the destructor's call after it does nothing.
 */
#include "peers/avahi_peer.h"

#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <chrono>

namespace testing_support {

namespace {

// Covers the time mDNS needs to probe for a name and announce it before the service counts as
// established.
constexpr std::chrono::seconds kReady(15);

bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as a failure too, so the daemon is not started on a file known to be
    // incomplete.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The lines of an /etc/passwd or /etc/group file with the avahi entry's ids set to 0.
QByteArray withAvahiAsRoot(const QString& path, bool passwd) {
    QFile file(path);
    QByteArray out;
    bool found = false;
    if (file.open(QIODevice::ReadOnly)) {
        for (QByteArray line : file.readAll().split('\n')) {
            if (line.startsWith("avahi:")) {
                QList<QByteArray> fields = line.split(':');
                // A group line such as "avahi:x:121:" still splits into four fields, the last one
                // empty, so it passes this check.
                if (fields.size() > 3) {
                    // Field 2 is the user id in passwd and the group id in group. Field 3 is the
                    // group id in passwd but the member list in group, so it changes for passwd
                    // only: "avahi:x:115:121:..." becomes "avahi:x:0:0:...".
                    fields[2] = "0";
                    if (passwd) {
                        fields[3] = "0";
                    }
                    line = fields.join(':');
                    found = true;
                }
            }
            // Splitting text that ends in a line break gives an empty last piece, which would
            // otherwise add a blank line.
            if (!line.isEmpty()) {
                out += line + '\n';
            }
        }
    }
    // Also reached when the file cannot be read or has no avahi line. The entry is then added, so
    // that the avahi user can be looked up by name.
    if (!found) {
        out += passwd ? "avahi:x:0:0:avahi:/run/avahi-daemon:/usr/sbin/nologin\n" : "avahi:x:0:\n";
    }
    return out;
}

// Without D-Bus the daemon needs no system bus, and with the host and workstation records off it
// does not announce the machine beside the receiver.
const QByteArray kConfiguration = "[server]\n"
                                  "use-ipv4=yes\n"
                                  "use-ipv6=no\n"
                                  "allow-interfaces=lo\n"
                                  "enable-dbus=no\n"
                                  "[wide-area]\n"
                                  "enable-wide-area=no\n"
                                  "[publish]\n"
                                  "publish-hinfo=no\n"
                                  "publish-workstation=no\n";

// The port and the fn entry repeat AvahiPeer::port and friendlyName, which the tests compare with
// what they discover, so they have to be changed together.
const QByteArray kService = "<?xml version=\"1.0\" standalone='no'?>\n"
                            "<service-group>\n"
                            "  <name>Chromecast-Vexalune-Test</name>\n"
                            "  <service>\n"
                            "    <type>_googlecast._tcp</type>\n"
                            "    <port>8009</port>\n"
                            "    <txt-record>id=5e7a1f0000004000800000000000000c</txt-record>\n"
                            "    <txt-record>md=Chromecast</txt-record>\n"
                            "    <txt-record>fn=Living Room</txt-record>\n"
                            "  </service>\n"
                            "</service-group>\n";

} // namespace

const QString AvahiPeer::friendlyName = QStringLiteral("Living Room");

AvahiPeer::AvahiPeer() = default;

AvahiPeer::~AvahiPeer() {
    // The result is dropped here. A test that cares how the daemon ended has to call stop()
    // itself.
    stop();
}

QString AvahiPeer::mount(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("mount"), arguments);
    // waitForFinished() is false on a timeout and also when mount cannot be started; errorString()
    // in the message tells which.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return QStringLiteral("mount %1 failed: %2%3")
            .arg(arguments.join(QLatin1Char(' ')), process.errorString(),
                 QString::fromUtf8(process.readAll()));
    }
    return {};
}

QString AvahiPeer::start() {
    if (qgetenv("VEXALUNE_TEST_NETWORK") != "1") {
        return QStringLiteral("avahi runs only inside tests/peers/in_test_network.sh");
    }
    // The sbin folders are given because they are often not in an ordinary PATH. With a list
    // given, only those folders are searched.
    const QString program = QStandardPaths::findExecutable(
        QStringLiteral("avahi-daemon"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (program.isEmpty()) {
        return QStringLiteral("avahi-daemon is not installed");
    }
    if (!dir_.isValid()) {
        return QStringLiteral("no temporary folder");
    }
    const QString services = dir_.filePath(QStringLiteral("services"));
    const QString passwd = dir_.filePath(QStringLiteral("passwd"));
    const QString group = dir_.filePath(QStringLiteral("group"));
    const QString configuration = dir_.filePath(QStringLiteral("avahi-daemon.conf"));
    // The copies have to be made before the mounts below, which hide the real /etc/passwd and
    // /etc/group behind them.
    if (!QDir().mkpath(services) || !write(services + QStringLiteral("/cast.service"), kService) ||
        !write(passwd, withAvahiAsRoot(QStringLiteral("/etc/passwd"), true)) ||
        !write(group, withAvahiAsRoot(QStringLiteral("/etc/group"), false)) ||
        !write(configuration, kConfiguration)) {
        return QStringLiteral("cannot write the avahi files");
    }
    // The first mount that fails ends the start, with the earlier ones left in place. stop() does
    // not undo them either: they last as long as the mount namespace.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("tmpfs"),
                      QStringLiteral("/run")},
          QStringList{QStringLiteral("--bind"), passwd, QStringLiteral("/etc/passwd")},
          QStringList{QStringLiteral("--bind"), group, QStringLiteral("/etc/group")},
          QStringList{QStringLiteral("--bind"), services, QStringLiteral("/etc/avahi/services")}}) {
        if (const QString failure = mount(arguments); !failure.isEmpty()) {
            return failure;
        }
    }

    daemon_ = std::make_unique<QProcess>();
    daemon_->setProcessChannelMode(QProcess::MergedChannels);
    // Only root exists in the test's user namespace, so the daemon must not change its user. It is
    // not sent to the background, so QProcess keeps hold of the daemon itself.
    daemon_->start(program, {QStringLiteral("-f"), configuration, QStringLiteral("--no-drop-root"),
                             QStringLiteral("--no-chroot"), QStringLiteral("--no-rlimits")});
    if (!daemon_->waitForStarted(5000)) {
        return QStringLiteral("avahi-daemon did not start: ") + daemon_->errorString();
    }
    const bool ready = waitUntil(
        [this] {
            // The text is searched in the whole log and not in the new piece, because the awaited
            // words may arrive split over two reads.
            log_ += QString::fromUtf8(daemon_->readAll());
            return log_.contains(QStringLiteral("successfully established")) ||
                   daemon_->state() == QProcess::NotRunning;
        },
        kReady);
    // The wait also ends when the daemon exits, so that a failure shows at once instead of after
    // 15 seconds. The state tells the two endings apart.
    if (!ready || daemon_->state() == QProcess::NotRunning) {
        return QStringLiteral("avahi-daemon did not publish the service:\n") + log_;
    }
    return {};
}

QString AvahiPeer::stop() {
    if (!daemon_) {
        return {};
    }
    const std::unique_ptr<QProcess> daemon = std::move(daemon_);
    // An exit before SIGTERM is a failure even with status 0, since the daemon was meant to run
    // until now.
    if (daemon->state() == QProcess::NotRunning) {
        return QStringLiteral("avahi-daemon had already exited:\n") + log_;
    }
    daemon->terminate();
    if (!daemon->waitForFinished(10000)) {
        daemon->kill();
        daemon->waitForFinished(5000);
        return QStringLiteral("avahi-daemon did not end on SIGTERM");
    }
    log_ += QString::fromUtf8(daemon->readAll());
    // The exit code means something only after a normal exit, so the exit status is looked at
    // first.
    if (daemon->exitStatus() != QProcess::NormalExit || daemon->exitCode() != 0) {
        return QStringLiteral("avahi-daemon exited with status %1:\n%2")
            .arg(daemon->exitCode())
            .arg(log_);
    }
    return {};
}

} // namespace testing_support
