/*
 * Runs a private Apache server for WebDAV tests from a configuration and a password file written
 * into a temporary folder. The constructor lays out the folders and the login, then calls start()
 * with up to five ports. start() writes the configuration, launches the server and polls it with a
 * request that has no login until it is refused. The last failure stays in m_error unless a later
 * attempt succeeds, so error() has to be looked at before url(), whose port is 0 until then. The
 * destructor ends the process before the folder is removed.
 */
#include "peers/apache_dav.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

namespace testing_peers {

namespace {

// Each name is used twice in the configuration: "dav" becomes dav_module and mod_dav.so. dav
// stands before dav_fs, which builds on it.
const char* const kModules[] = {"mpm_prefork", "authn_core", "authn_file", "authz_core",
                                "authz_user",  "auth_basic", "dav",        "dav_fs"};

quint16 freePort() {
    QTcpServer probe;
    // Port 0 lets the system choose an unused port. The probe gives it up on return, so the number
    // is only a good guess by the time the server binds it.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The status code of an unauthenticated PROPFIND of /dav/, or 0 when nothing answers.
int probeStatus(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(500)) {
        return 0;
    }
    socket.write("PROPFIND /dav/ HTTP/1.1\r\nHost: 127.0.0.1\r\nDepth: 0\r\n"
                 "Connection: close\r\nContent-Length: 0\r\n\r\n");
    QByteArray answer;
    // Only the status line matters, so reading ends at the first line break, or after a second
    // without data.
    while (!answer.contains("\r\n") && socket.waitForReadyRead(1000)) {
        answer += socket.readAll();
    }
    // "HTTP/1.1 401 Unauthorized" splits at the spaces into "HTTP/1.1", "401" and the rest, so the
    // code is the second part. Text that is not a number gives 0.
    const QList<QByteArray> parts = answer.split(' ');
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

} // namespace

ApacheDav::ApacheDav() {
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // Root's server drops to uid 65534, which must read everything here.
    QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther);
    QDir(m_folder.path()).mkpath(QStringLiteral("root/dav"));
    QDir(m_folder.path()).mkpath(QStringLiteral("root/lists"));
    // Apache's {SHA} entries hold the Base64 text of the raw 20-byte digest, 28 characters, not
    // its hexadecimal form.
    const QByteArray digest =
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toBase64();
    // The file lies beside root/, not in it, so the server does not offer it for download.
    writeFile(m_folder.filePath(QStringLiteral("htpasswd")),
              user.toUtf8() + ":{SHA}" + digest + "\n");
    // A port found free can be taken before the server binds it: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (start(freePort())) {
            m_error.clear();
            return;
        }
    }
}

ApacheDav::~ApacheDav() {
    // There is no process when the temporary folder could not be made. Otherwise SIGTERM lets the
    // server shut down by itself, and SIGKILL follows after five seconds.
    if (m_server && m_server->state() != QProcess::NotRunning) {
        m_server->terminate();
        if (!m_server->waitForFinished(5000)) {
            m_server->kill();
            m_server->waitForFinished(5000);
        }
    }
}

bool ApacheDav::start(quint16 port) {
    const QString d = m_folder.path();
    QByteArray config;
    config += "ServerRoot \"" + d.toUtf8() + "\"\n";
    config += "ServerName 127.0.0.1\n";
    config += "Listen 127.0.0.1:" + QByteArray::number(port) + "\n";
    config += "User #65534\nGroup #65534\n";
    config += "PidFile \"" + d.toUtf8() + "/httpd.pid\"\n";
    // Keeps the server's runtime files in this folder as well, so it needs no write access to the
    // system's own.
    config += "DefaultRuntimeDir \"" + d.toUtf8() + "\"\n";
    config += "ErrorLog \"" + d.toUtf8() + "/error.log\"\n";
    for (const char* module : kModules) {
        config += QByteArray("LoadModule ") + module + "_module /usr/lib/apache2/modules/mod_" +
                  module + ".so\n";
    }
    config += "DocumentRoot \"" + d.toUtf8() + "/root\"\n";
    // The login and WebDAV apply to root/dav alone; root/lists lies outside this section and stays
    // open.
    config += "<Directory \"" + d.toUtf8() +
              "/root/dav\">\n"
              "Dav On\nAuthType Basic\nAuthName dav\n"
              "AuthUserFile \"" +
              d.toUtf8() +
              "/htpasswd\"\n"
              "Require valid-user\n</Directory>\n";
    const QString configPath = m_folder.filePath(QStringLiteral("httpd.conf"));
    writeFile(configPath, config);

    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::MergedChannels);
    // With -X the server stays in the foreground as a single process, so the state and the signals
    // of QProcess concern the server itself and not a parent that has already left.
    m_server->start(QStringLiteral("/usr/sbin/apache2"),
                    {QStringLiteral("-X"), QStringLiteral("-f"), configPath});
    if (!m_server->waitForStarted(5000)) {
        m_error = QStringLiteral("cannot start /usr/sbin/apache2 (is apache2-bin installed?)");
        return false;
    }
    // Ready once the WebDAV folder refuses a request without a login.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        if (m_server->state() == QProcess::NotRunning) {
            break;
        }
        // 401 shows that the server listens and that the login rule is in force. Any other status,
        // or 0 for no answer, keeps the loop going.
        if (probeStatus(port) == 401) {
            m_port = port;
            return true;
        }
        // Also notices a server that exits.
        m_server->waitForFinished(20);
    }
    m_server->kill();
    m_server->waitForFinished(5000);
    // Errors from before the log file is opened go to the process output and later ones to the
    // log, so both are reported.
    m_error = QStringLiteral("apache2 did not answer: ") +
              QString::fromLocal8Bit(m_server->readAll()) + readErrorLog();
    return false;
}

QString ApacheDav::readErrorLog() const {
    QFile log(m_folder.filePath(QStringLiteral("error.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

QUrl ApacheDav::url(const QString& encodedPath) const {
    // The path is filled in last, so a "%20" in it is not mistaken for a place marker. StrictMode
    // makes a badly encoded path an invalid URL instead of repairing it.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(encodedPath),
                QUrl::StrictMode);
}

QString ApacheDav::davFolder() const {
    return m_folder.filePath(QStringLiteral("root/dav"));
}

QString ApacheDav::listsFolder() const {
    return m_folder.filePath(QStringLiteral("root/lists"));
}

void ApacheDav::writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(content);
    }
}

} // namespace testing_peers
