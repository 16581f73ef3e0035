/*
 * Answers HTTPS requests on the loopback address with one scripted reply, using certificates that
 * the openssl program makes on first need. start() and clientConfiguration() draw on the same
 * credentials, which is why a client with that configuration accepts the server. Each connection
 * goes to serve(), which gathers bytes until the header block is whole, records the request and
 * then follows the current answer: silence, the whole reply at once, or the body byte by byte. The
 * answer is read when a request arrives, so it can be changed between requests.
 */
#include "support/test_https_server.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace testing_support {

namespace {

// An empty failure means the other three are usable; otherwise they may be null.
struct Credentials {
    QSslCertificate ca;
    QSslCertificate certificate;
    QSslKey key;
    QString failure;
};

// Returns the empty text on success, else the reason with the program's own output. Channels are
// merged because openssl reports its errors on standard error. A program that cannot be started
// also ends up here, as waitForFinished() then returns false.
QString run(const QStringList& arguments) {
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        return QStringLiteral("openssl failed: ") + openssl.errorString() +
               QString::fromUtf8(openssl.readAll());
    }
    return {};
}

// An unreadable file gives empty bytes, which parse to a null certificate or key; credentials()
// checks for that at its end.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The static is filled by the first call and kept for the process, a failure included, so later
// calls do not try again. The temporary folder goes when the lambda returns; by then the
// certificates and the key have been read into memory.
const Credentials& credentials() {
    static const Credentials made = [] {
        Credentials result;
        QTemporaryDir dir;
        const auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
        QFile extensions(at("server.ext"));
        if (!extensions.open(QIODevice::WriteOnly)) {
            result.failure = QStringLiteral("cannot write the certificate extensions");
            return result;
        }
        // Clients compare the address they connect to with the subject alternative name, so it
        // must name the IP that url() uses.
        extensions.write("basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1\n"
                         "extendedKeyUsage=serverAuth\n");
        extensions.close();
        const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
        // The order matters, as each step reads files the earlier ones wrote: first the
        // self-signed CA, then the server's key and signing request, then the certificate the CA
        // signs from that request. -nodes leaves the keys without a passphrase, so nothing prompts
        // for one.
        const QStringList steps[] = {
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("ec"), QStringLiteral("-pkeyopt"), curve, QStringLiteral("-nodes"),
             QStringLiteral("-keyout"), at("ca.key"), QStringLiteral("-out"), at("ca.pem"),
             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=Vexalune Test CA"), QStringLiteral("-addext"),
             QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
             QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
            {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), curve, QStringLiteral("-nodes"), QStringLiteral("-keyout"),
             at("server.key"), QStringLiteral("-out"), at("server.csr"), QStringLiteral("-subj"),
             QStringLiteral("/CN=127.0.0.1")},
            {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
             at("server.csr"), QStringLiteral("-CA"), at("ca.pem"), QStringLiteral("-CAkey"),
             at("ca.key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
             at("server.pem"), QStringLiteral("-days"), QStringLiteral("2"),
             QStringLiteral("-extfile"), at("server.ext")},
        };
        for (const QStringList& step : steps) {
            result.failure = run(step);
            if (!result.failure.isEmpty()) {
                return result;
            }
        }
        result.ca = QSslCertificate(readFile(at("ca.pem")));
        result.certificate = QSslCertificate(readFile(at("server.pem")));
        // The algorithm must match the key type made above, or the key comes out null.
        result.key = QSslKey(readFile(at("server.key")), QSsl::Ec);
        if (result.ca.isNull() || result.certificate.isNull() || result.key.isNull()) {
            result.failure = QStringLiteral("openssl wrote no usable certificate");
        }
        return result;
    }();
    return made;
}

} // namespace

// reply(200, "{}") gives the status line "HTTP/1.1 200 Scripted" and Content-Length 2. Each extra
// header must end with its own CRLF, because Content-Type follows it directly.
TestHttpsServer::Answer TestHttpsServer::reply(int status, const QByteArray& body,
                                               const QByteArray& extraHeaders) {
    Answer answer;
    answer.raw =
        "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\n" + extraHeaders +
        "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    return answer;
}

TestHttpsServer::TestHttpsServer() = default;
TestHttpsServer::~TestHttpsServer() = default;

QSslConfiguration TestHttpsServer::clientConfiguration() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Replaces the whole CA list instead of adding to it, so certificates of public authorities
    // are refused with this configuration.
    configuration.setCaCertificates({credentials().ca});
    return configuration;
}

QString TestHttpsServer::start() {
    const Credentials& made = credentials();
    if (!made.failure.isEmpty()) {
        return made.failure;
    }
    m_server = std::make_unique<QSslServer>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(made.certificate);
    configuration.setPrivateKey(made.key);
    // Concerns the server's side only: no certificate is asked of the client, while the client
    // still checks the server's.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(configuration);
    // QSslServer queues a connection only after its TLS handshake, so serve() gets a socket that
    // is already encrypted.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            if (auto* secure = qobject_cast<QSslSocket*>(socket)) {
                serve(secure);
            }
        }
    });
    // Port 0 lets the system pick a free one, so parallel test runs do not collide; url() reads
    // the port back and is therefore of use only after start().
    if (!m_server->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0)) {
        return QStringLiteral("cannot listen: ") + m_server->errorString();
    }
    return {};
}

QUrl TestHttpsServer::url(const QString& path) const {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server ? m_server->serverPort() : 0);
    url.setPath(path);
    return url;
}

void TestHttpsServer::serve(QSslSocket* socket) {
    // The server object is the socket's parent at first; this ties the socket to the
    // TestHttpsServer instead.
    socket->setParent(this);
    // Shared with the handler, so the bytes of one connection last across its readyRead signals.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        // A request may arrive in pieces; nothing is counted or answered before the blank line
        // that ends its headers.
        if (!buffer->contains("\r\n\r\n")) {
            return;
        }
        ++m_requests;
        m_lastRequest = *buffer;
        buffer->clear();
        // A copy, so a later setAnswer() does not alter a reply under way.
        const Answer answer = m_answer;
        // The request is counted, but the connection stays open and silent, leaving the client to
        // its own timeout.
        if (answer.stall) {
            return;
        }
        if (answer.drip.count() <= 0) {
            socket->write(answer.raw);
            // Closes only after the pending bytes are written, so the reply is not cut off.
            socket->disconnectFromHost();
            return;
        }
        // The 4 skips the blank line's own bytes: found at 120, the body starts at 124. A dripped
        // reply must contain that blank line.
        const qsizetype headerEnd = answer.raw.indexOf("\r\n\r\n") + 4;
        socket->write(answer.raw.left(headerEnd));
        // A child of the socket, so the dripping stops when the socket is destroyed.
        auto* timer = new QTimer(socket);
        auto next = std::make_shared<qsizetype>(headerEnd);
        connect(timer, &QTimer::timeout, socket, [socket, timer, next, raw = answer.raw] {
            // The close takes a tick of its own: a 3-byte body at 50 ms sends at 50, 100 and 150
            // ms and disconnects at 200 ms.
            if (*next >= raw.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(raw.mid((*next)++, 1));
        });
        timer->start(answer.drip);
    });
}

} // namespace testing_support
