#include "tests/support/auth_emulator.h"

#include "tests/support/end_process.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace testing_support {

namespace {

// A port free at this moment; the emulator may still lose it to another test, which start()
// then sees and answers with other ports.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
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
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freePort();
        const QJsonObject emulators{
            {u"auth"_s, QJsonObject{{u"host"_s, u"127.0.0.1"_s}, {u"port"_s, m_port}}},
            {u"hub"_s, QJsonObject{{u"host"_s, u"127.0.0.1"_s}, {u"port"_s, freePort()}}},
            {u"logging"_s, QJsonObject{{u"host"_s, u"127.0.0.1"_s}, {u"port"_s, freePort()}}},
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
        // Node starts slowly on a loaded machine: up to a minute.
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(200);
            if (call("GET",
                     u"/emulator/v1/projects/%1/config"_s.arg(QString::fromLatin1(kProjectId)))
                    .status == 200) {
                return {};
            }
        }
        lastError = QString::fromLocal8Bit(m_process.readAll()).right(2000);
        endProcess(m_process);
    }
    return u"the emulator did not come up: "_s + lastError;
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
