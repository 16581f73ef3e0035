#include "tests/support/auth_emulator.h"

#include "tests/support/end_process.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QTcpServer>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace testing_support {

namespace {

// Three ports free at this moment, all different. The emulator may still lose one to another
// program before it binds it: start() then tries other ports.
std::array<quint16, 3> freePorts() {
    std::array<QTcpServer, 3> probes;
    std::array<quint16, 3> ports{};
    for (size_t i = 0; i < probes.size(); ++i) {
        probes[i].listen(QHostAddress::LocalHost, 0);
        ports[i] = probes[i].serverPort();
    }
    return ports;
}

} // namespace

AuthEmulator::~AuthEmulator() {
    stop();
}

QString AuthEmulator::command() {
    const QString custom = qEnvironmentVariable("VEXALUNE_FIREBASE_TOOLS");
    return custom.isEmpty() ? u"/usr/local/lib/vexalune-test-tools/node_modules/.bin/firebase"_s
                            : custom;
}

QUrl AuthEmulator::host() const {
    return QUrl(u"http://127.0.0.1:%1"_s.arg(m_port));
}

QString AuthEmulator::start() {
    if (!QFile::exists(command())) {
        return u"%1 is missing: run scripts/install-deps.sh --tests"_s.arg(command());
    }
    if (!m_folder.isValid()) {
        return u"no temporary folder"_s;
    }
    QString lastError;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::array<quint16, 3> ports = freePorts();
        m_port = ports[0];
        const QJsonObject emulators{
            {u"auth"_s, QJsonObject{{u"host"_s, u"127.0.0.1"_s}, {u"port"_s, ports[0]}}},
            {u"hub"_s, QJsonObject{{u"host"_s, u"127.0.0.1"_s}, {u"port"_s, ports[1]}}},
            {u"logging"_s, QJsonObject{{u"host"_s, u"127.0.0.1"_s}, {u"port"_s, ports[2]}}},
            {u"ui"_s, QJsonObject{{u"enabled"_s, false}}},
        };
        QFile config(m_folder.filePath(u"firebase.json"_s));
        if (!config.open(QIODevice::WriteOnly)) {
            return config.errorString();
        }
        config.write(QJsonDocument(QJsonObject{{u"emulators"_s, emulators}}).toJson());
        config.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Its caches and update checks go to the test's folder; nothing asks the network.
        environment.insert(u"HOME"_s, m_folder.path());
        // Its hub writes a locator file per project into the temporary folder; emulators of
        // tests running side by side would read each other's half-written file and stop.
        environment.insert(u"TMPDIR"_s, m_folder.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, m_folder.filePath(u"config"_s));
        environment.insert(u"NO_UPDATE_NOTIFIER"_s, u"1"_s);
        environment.insert(u"FIREBASE_CLI_DISABLE_UPDATE_CHECK"_s, u"true"_s);
        environment.insert(u"CI"_s, u"true"_s);
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(m_folder.path());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(command(), {u"emulators:start"_s, u"--only"_s, u"auth"_s, u"--project"_s,
                                    QString::fromLatin1(kProjectId)});
        if (!m_process.waitForStarted(10000)) {
            return m_process.errorString();
        }
        // Node starts slowly on a loaded machine: up to a minute. Ready is what our own process
        // says (an answer on the port could come from another program that holds it). An
        // emulator that lost its port to another program (EADDRINUSE, shown only as this
        // error) still says it is ready, and the port then answers for another test's emulator.
        QByteArray& output = m_output;
        output.clear();
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(200);
            output += m_process.readAll();
            if (output.contains("An unexpected error has occurred")) {
                break;
            }
            if (output.contains("All emulators ready") &&
                call("GET",
                     u"/emulator/v1/projects/%1/config"_s.arg(QString::fromLatin1(kProjectId)))
                        .status == 200) {
                return {};
            }
        }
        output += m_process.readAll();
        lastError = QString::fromLocal8Bit(output).right(2000);
        endProcess(m_process);
    }
    return u"the emulator did not come up: "_s + lastError;
}

QString AuthEmulator::output() {
    m_output += m_process.readAll();
    return QString::fromLocal8Bit(m_output);
}

void AuthEmulator::stop() {
    endProcess(m_process);
}

AuthEmulator::Answer AuthEmulator::call(const QByteArray& method, const QString& path,
                                        const QJsonObject& body, bool owner) const {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(host().toString() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    if (owner) {
        request.setRawHeader("Authorization", "Bearer owner");
    }
    request.setTransferTimeout(10000);
    const QByteArray data =
        method == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    QNetworkReply* reply = network.sendCustomRequest(request, method, data);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer;
}

QString AuthEmulator::lastOobCode(const QString& email, const QString& requestType) const {
    const Answer answer =
        call("GET", u"/emulator/v1/projects/%1/oobCodes"_s.arg(QString::fromLatin1(kProjectId)));
    QString code;
    for (const QJsonValue entry : answer.body.value(u"oobCodes"_s).toArray()) {
        const QJsonObject object = entry.toObject();
        if (object.value(u"email"_s).toString() == email &&
            object.value(u"requestType"_s).toString() == requestType) {
            code = object.value(u"oobCode"_s).toString();
        }
    }
    return code;
}

void AuthEmulator::clearAccounts() const {
    call("DELETE", u"/emulator/v1/projects/%1/accounts"_s.arg(QString::fromLatin1(kProjectId)));
}

void AuthEmulator::disableUser(const QString& localId) const {
    call("POST",
         u"/identitytoolkit.googleapis.com/v1/projects/%1/accounts:update"_s.arg(
             QString::fromLatin1(kProjectId)),
         {{u"localId"_s, localId}, {u"disableUser"_s, true}}, true);
}

} // namespace testing_support
