/*
 * Plays the receiver's side of the Cast protocol on a loopback port, with a Behaviour fixed at
 * construction that decides where it departs from the normal answers. listen() opens a plain TCP
 * or a TLS server. Each TLS socket gets a buffer from which onRead() cuts length-prefixed frames,
 * records them and hands the decoded messages to answer(), which picks the reply by namespace and
 * type. LAUNCH and LOAD have functions of their own, since many behaviours differ there.
 * Everything runs from signals, so the event loop must turn after listen().
 */
#include "support/fake_cast_receiver.h"

#include "app/network/cast_names.h"

#include <QFile>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace testing_support {

namespace {

using Json = nlohmann::ordered_json;
namespace names = CastNames;

// The length comes from the view, since a string_view need not end in a zero byte.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// Copies the request id of `to` unchanged, so that the client can match the answer to its request;
// a request without one gets a status without one. An empty applications array reports that
// nothing is running, which is the answer to STOP.
Json receiverStatus(const CastMessage& to, Json applications) {
    Json payload{{names::key::type, names::type::receiverStatus}};
    if (const auto id = to.payload.find(names::key::requestId); id != to.payload.end()) {
        payload[std::string(names::key::requestId)] = *id;
    }
    payload[std::string(names::key::status)] =
        Json{{names::key::applications, std::move(applications)}};
    return payload;
}

// Without withTransport the key is missing altogether, not present with an empty value.
Json application(const char* appId, bool withTransport) {
    Json app{{names::key::appId, appId},
             {"displayName", "Default Media Receiver"},
             {names::key::sessionId, FakeCastReceiver::sessionId}};
    if (withTransport) {
        app[std::string(names::key::transportId)] = FakeCastReceiver::transportId;
    }
    return app;
}

// A null requestId leaves the key out, so the status looks like one the receiver sent unasked.
Json mediaStatus(Json requestId, qint64 mediaSessionId, const char* playerState) {
    Json payload{{names::key::type, names::type::mediaStatus}};
    if (!requestId.is_null()) {
        payload[std::string(names::key::requestId)] = std::move(requestId);
    }
    payload[std::string(names::key::status)] =
        Json::array({Json{{names::key::mediaSessionId, mediaSessionId},
                          {"playerState", playerState},
                          {names::key::currentTime, 0.0}}});
    return payload;
}

// Null when the message has no request id, which mediaStatus() turns into a status without one.
Json requestIdOf(const CastMessage& message) {
    const auto id = message.payload.find(names::key::requestId);
    return id == message.payload.end() ? Json() : *id;
}

// The body of a message with one extra field appended, as raw bytes.
QByteArray bodyOf(const CastMessage& message) {
    // encode() puts the four length bytes first; without them the malformed case can change the
    // body and have frame() write a length that fits again.
    return message.encode().mid(4);
}

} // namespace

FakeCastReceiver::FakeCastReceiver(Behaviour behaviour) : behaviour_(behaviour) {}

FakeCastReceiver::~FakeCastReceiver() {
    // The server's sockets say they disconnected while it destroys them: nothing must hear it.
    if (server_) {
        // Sockets from nextPendingConnection() are children of the server, so findChildren()
        // reaches them. Their handlers would otherwise change buffers_ and clientGone_ in the
        // middle of the destruction.
        for (QTcpSocket* socket : server_->findChildren<QTcpSocket*>()) {
            disconnect(socket, nullptr, this, nullptr);
        }
        server_.reset();
    }
}

// Runs openssl once per process and keeps the result in statics. `made` is set before the work, so
// a failure is kept as well: later calls return the same text without trying again. The two output
// parameters are written in either case and may be null when the returned text is not empty.
QString FakeCastReceiver::certificate(QSslCertificate& certificate, QSslKey& key) {
    static QSslCertificate madeCertificate;
    static QSslKey madeKey;
    static QString failure;
    static bool made = false;
    if (!made) {
        made = true;
        QTemporaryDir dir;
        const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
        const QString certificatePath = dir.filePath(QStringLiteral("certificate.pem"));
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certificatePath,
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=Fake Cast Receiver")});
        // waitForFinished() is false when openssl cannot be started or takes over 30 s. An error
        // of openssl itself shows only in the exit code, and the merged output then explains it.
        if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            failure = QStringLiteral("openssl failed: ") + openssl.errorString() +
                      QString::fromUtf8(openssl.readAll());
        } else {
            QFile keyFile(keyPath);
            QFile certificateFile(certificatePath);
            if (keyFile.open(QIODevice::ReadOnly) && certificateFile.open(QIODevice::ReadOnly)) {
                madeKey = QSslKey(keyFile.readAll(), QSsl::Ec);
                madeCertificate = QSslCertificate(certificateFile.readAll());
            }
            // A file that could not be opened or parsed leaves its object null, so this one check
            // covers both.
            if (madeKey.isNull() || madeCertificate.isNull()) {
                failure = QStringLiteral("openssl wrote no usable certificate");
            }
        }
    }
    certificate = madeCertificate;
    key = madeKey;
    return failure;
}

QString FakeCastReceiver::listen() {
    // Neither behaviour speaks TLS: noTls sends text where the client expects a handshake and
    // closes, slow accepts and stays quiet. These sockets have no entry in buffers_ and nothing
    // reads from them.
    if (behaviour_ == Behaviour::noTls || behaviour_ == Behaviour::slow) {
        server_ = std::make_unique<QTcpServer>();
        connect(server_.get(), &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection()) {
                ++connections_;
                if (behaviour_ == Behaviour::noTls) {
                    socket->write("this is not TLS\r\n\r\n");
                    socket->disconnectFromHost();
                }
                connect(socket, &QTcpSocket::disconnected, this, [this] { clientGone_ = true; });
            }
        });
    } else {
        QSslCertificate certificate;
        QSslKey key;
        if (const QString failure = FakeCastReceiver::certificate(certificate, key);
            !failure.isEmpty()) {
            return failure;
        }
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        // QSslServer queues a socket when its handshake is done and then emits this signal;
        // newConnection can come before that, with nothing to fetch yet. So connections_ counts
        // finished handshakes here, but bare TCP connections in the branch above.
        connect(server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection()) {
                accept(socket);
            }
        });
        // The lambda above reads server_, so it has to be set before listen() lets connections in.
        server_ = std::move(server);
    }
    // Port 0 lets the system pick a free port, which port() and device() report afterwards.
    if (!server_->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0)) {
        return QStringLiteral("the receiver cannot listen: ") + server_->errorString();
    }
    return {};
}

quint16 FakeCastReceiver::port() const {
    return server_ ? server_->serverPort() : 0;
}

ChromecastDevice FakeCastReceiver::device() const {
    return {QStringLiteral("Fake Receiver"), QStringLiteral("127.0.0.1"), port()};
}

QList<CastMessage> FakeCastReceiver::receivedOfType(const std::string& type) const {
    QList<CastMessage> found;
    for (const CastMessage& message : received_) {
        if (message.type() == QString::fromStdString(type)) {
            found.append(message);
        }
    }
    return found;
}

// Puts the size of the body in front as four bytes, highest first, not counting those four: a body
// of 100 bytes starts with 00 00 00 64.
QByteArray FakeCastReceiver::frame(const QByteArray& body) {
    QByteArray out;
    const auto length = quint32(body.size());
    out.append(char(length >> 24));
    out.append(char(length >> 16));
    out.append(char(length >> 8));
    out.append(char(length));
    return out + body;
}

void FakeCastReceiver::accept(QTcpSocket* socket) {
    ++connections_;
    // Small answers go out at once instead of being held back to be joined with later data.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Creates the empty buffer; onRead() ignores a socket without one.
    buffers_[socket];
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        clientGone_ = true;
        // The socket lives on until the event loop deletes it; with its entry gone, a late
        // onRead() returns at once.
        buffers_.erase(socket);
        socket->deleteLater();
    });
    // Bytes that arrived before readyRead was connected would not be announced again, so they are
    // read here.
    if (socket->bytesAvailable() > 0) {
        onRead(socket);
    }
}

// TCP may split or join frames, so bytes are collected per socket and only whole frames are taken
// out. With 00 00 00 05 and three body bytes the buffer holds 7; 5 is more than 7 - 4, so the loop
// stops and all 7 wait for the next read.
void FakeCastReceiver::onRead(QTcpSocket* socket) {
    const auto found = buffers_.find(socket);
    if (found == buffers_.end()) {
        return;
    }
    QByteArray& buffer = found->second;
    buffer += socket->readAll();
    // Messages are answered after the loop, because an answer can close the socket and the
    // disconnected handler erases the entry that `buffer` refers to.
    QList<CastMessage> messages;
    while (buffer.size() >= 4) {
        // The quint8 casts keep a byte of 0x80 or more from being extended as a negative number.
        const quint32 length = (quint32(quint8(buffer[0])) << 24) |
                               (quint32(quint8(buffer[1])) << 16) |
                               (quint32(quint8(buffer[2])) << 8) | quint8(buffer[3]);
        if (qsizetype(length) > buffer.size() - 4) {
            break;
        }
        const QByteArray body = buffer.mid(4, length);
        buffer.remove(0, 4 + qsizetype(length));
        // bodies_ takes each whole frame, received_ only those that decode.
        bodies_.append(body);
        if (auto message = CastMessage::decode(body)) {
            messages.append(std::move(*message));
        }
    }
    for (const CastMessage& message : messages) {
        received_.append(message);
        // A silent receiver still records what it was sent.
        if (behaviour_ != Behaviour::silent) {
            answer(socket, message);
        }
    }
}

// Swaps the two ids and keeps the namespace, so the answer comes from whichever id the client
// addressed, the receiver or the transport.
void FakeCastReceiver::reply(QTcpSocket* socket, const CastMessage& to, Json payload) {
    socket->write(CastMessage{to.destinationId, to.sourceId, to.ns, std::move(payload)}.encode());
}

// Messages that match no branch, such as an ordinary CONNECT, are recorded but get no answer.
void FakeCastReceiver::answer(QTcpSocket* socket, const CastMessage& message) {
    const QString type = message.type();
    if (message.ns == text(names::connectionNs)) {
        // replace() turns the length 00 00 00 64 into 00 01 00 01, so 65537 bytes are announced
        // and 100 follow. A CONNECT to another id, such as the transport, does not set this off.
        if (type == text(names::type::connect) && behaviour_ == Behaviour::oversize &&
            message.destinationId == text(names::receiverId)) {
            // A length over the limit, then part of a body that never ends.
            socket->write(
                frame(QByteArray(100, 'x')).replace(0, 4, QByteArray("\x00\x01\x00\x01", 4)));
        }
    } else if (message.ns == text(names::heartbeatNs)) {
        if (type == text(names::type::ping)) {
            reply(socket, message, Json{{names::key::type, names::type::pong}});
        } else if (type == text(names::type::pong) && launchWaitingForPong_ &&
                   message.destinationId == QLatin1String(pingSource)) {
            // The PONG has to be addressed to the sender of the ping, or the launch stays
            // unanswered. std::exchange() empties the stored LAUNCH, so a second PONG does not
            // answer it again.
            const CastMessage launch = *std::exchange(launchWaitingForPong_, std::nullopt);
            reply(socket, launch,
                  receiverStatus(launch,
                                 Json::array({application(
                                     std::string(names::defaultMediaReceiver).c_str(), true)})));
        }
    } else if (message.ns == text(names::receiverNs)) {
        if (type == text(names::type::launch)) {
            answerLaunch(socket, message);
        } else if (type == text(names::type::stop)) {
            reply(socket, message, receiverStatus(message, Json::array()));
        }
    } else if (message.ns == text(names::mediaNs)) {
        if (type == text(names::type::load)) {
            answerLoad(socket, message);
        } else if (type == text(names::type::play) || type == text(names::type::pause)) {
            // The state follows from the request type alone; the media session named in the
            // request is not compared.
            reply(socket, message,
                  mediaStatus(requestIdOf(message), mediaSessionId,
                              type == text(names::type::play) ? "PLAYING" : "PAUSED"));
        }
    }
}

void FakeCastReceiver::answerLaunch(QTcpSocket* socket, const CastMessage& launch) {
    const std::string appId(names::defaultMediaReceiver);
    switch (behaviour_) {
    case Behaviour::otherAppOnly:
        // This entry has a session and a transport id like any other, so only the app id can tell
        // the client that it is not the one it asked for.
        reply(socket, launch, receiverStatus(launch, Json::array({application("E8C28D3C", true)})));
        return;
    case Behaviour::noTransportId:
        reply(socket, launch,
              receiverStatus(launch, Json::array({application(appId.c_str(), false)})));
        return;
    case Behaviour::pingInLaunch:
        // The launch status is held back until answer() sees the PONG to the ping sent here.
        launchWaitingForPong_ = launch;
        socket->write(CastMessage{QString::fromLatin1(pingSource), text(names::senderId),
                                  text(names::heartbeatNs),
                                  Json{{names::key::type, names::type::ping}}}
                          .encode());
        return;
    // Sends four bad bodies and then a proper launch status in one write. Each frame has a correct
    // length, so the stream stays in step and a client that skips the bad ones still gets its
    // launch.
    case Behaviour::malformed: {
        // Valid fields, then field 7 as a fixed32 (wire type 5).
        QByteArray wireType5 =
            bodyOf(CastMessage{
                text(names::receiverId), text(names::senderId), text(names::receiverNs),
                receiverStatus(launch, Json::array({application(appId.c_str(), true)}))}) +
            QByteArray("\x3d\x01\x02\x03\x04", 5);
        // Field 1 as a varint whose only byte, 0x80, says that another follows, but the body ends
        // there.
        const QByteArray cutVarint("\x08\x80", 2);
        // 0x3a is 7 * 8 + 2: field 7 with a length of 3 and its three bytes, and no other field.
        const QByteArray binaryOnly("\x3a\x03\x01\x02\x03", 5);
        QByteArray notAnObject = bodyOf(CastMessage{text(names::receiverId), text(names::senderId),
                                                    text(names::receiverNs), Json::object()});
        // Tag, length and the two braces make four bytes; this relies on encode() writing the
        // payload last.
        notAnObject.chop(4); // field 6 holding "{}"
        // 0x32 is 6 * 8 + 2, followed by the length 5 and a text that is valid JSON but an array.
        notAnObject += QByteArray("\x32\x05[1,2]", 7);
        socket->write(
            frame(wireType5) + frame(cutVarint) + frame(binaryOnly) + frame(notAnObject) +
            CastMessage{launch.destinationId, launch.sourceId, launch.ns,
                        receiverStatus(launch, Json::array({application(appId.c_str(), true)}))}
                .encode());
        return;
    }
    default:
        reply(socket, launch,
              receiverStatus(launch, Json::array({application(appId.c_str(), true)})));
        // disconnectFromHost() sends what is still waiting to be written first, so the status goes
        // out before the close.
        if (behaviour_ == Behaviour::closeAfterLaunch) {
            socket->disconnectFromHost();
        }
        return;
    }
}

void FakeCastReceiver::answerLoad(QTcpSocket* socket, const CastMessage& load) {
    const Json requestId = requestIdOf(load);
    switch (behaviour_) {
    case Behaviour::wrongRequestId:
        // A request id of 7 is answered with 1007, and a missing or non-integer one with 1000.
        reply(socket, load,
              mediaStatus(requestId.is_number_integer() ? Json(requestId.get<qint64>() + 1000)
                                                        : Json(1000),
                          mediaSessionId, "PLAYING"));
        return;
    case Behaviour::strayMediaStatus:
        // First a status without a request id and with another media session, then the real
        // answer: a failure carrying the request id. A client that takes the first status for its
        // answer misses the failure.
        reply(socket, load, mediaStatus(Json(), strayMediaSessionId, "IDLE"));
        reply(
            socket, load,
            Json{{names::key::type, names::type::loadFailed}, {names::key::requestId, requestId}});
        return;
    case Behaviour::loadFailed:
        reply(
            socket, load,
            Json{{names::key::type, names::type::loadFailed}, {names::key::requestId, requestId}});
        return;
    case Behaviour::loadNever:
        return;
    case Behaviour::loadLate: {
        // The client may be gone when the timer fires; the QPointer is null once the socket is
        // deleted. The message and its id are captured as copies, since the caller's do not last
        // that long.
        QPointer<QTcpSocket> target(socket);
        QTimer::singleShot(lateBy, this, [target, load, requestId] {
            if (target) {
                reply(target, load, mediaStatus(requestId, mediaSessionId, "PLAYING"));
            }
        });
        return;
    }
    default:
        // Only the normal behaviour fetches; the others that reach this point answer at once even
        // with fetchMedia set.
        if (fetchMedia && behaviour_ == Behaviour::normal) {
            fetchThenAnswer(socket, load);
            return;
        }
        reply(socket, load, mediaStatus(requestId, mediaSessionId, "PLAYING"));
        if (behaviour_ == Behaviour::closeAfterLoad) {
            socket->disconnectFromHost();
        }
        return;
    }
}

// Requests the media itself, as a real device would, and answers the LOAD when the request ends.
// PLAYING is sent whatever the outcome, so a test has to look at fetchStatuses_ to learn whether
// the media could be reached.
void FakeCastReceiver::fetchThenAnswer(QTcpSocket* socket, const CastMessage& load) {
    if (!network_) {
        network_ = std::make_unique<QNetworkAccessManager>();
        // The request goes straight to the host in the URL, whatever proxy the application or
        // system has set.
        network_->setProxy(QNetworkProxy::NoProxy);
    }
    const auto media = load.payload.find(names::key::media);
    QString contentId;
    if (media != load.payload.end() && media->is_object()) {
        // Without a content id the URL stays empty; the fetch then fails and the LOAD is still
        // answered.
        contentId = QString::fromStdString(media->value(std::string(names::key::contentId), ""));
    }
    QNetworkRequest request{QUrl(contentId)};
    // Both ends count, so this asks for the first 100 bytes; a server that honours ranges answers
    // 206.
    request.setRawHeader("Range", "bytes=0-99");
    QNetworkReply* fetch = network_->get(request);
    QPointer<QTcpSocket> target(socket);
    connect(fetch, &QNetworkReply::finished, this, [this, fetch, target, load] {
        fetch->deleteLater();
        // Stores 0 when no HTTP answer came, for instance on a refused connection. The reply can
        // still be read here, as deleteLater() waits for the event loop.
        fetchStatuses_.append(fetch->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        if (target) {
            reply(target, load, mediaStatus(requestIdOf(load), mediaSessionId, "PLAYING"));
        }
    });
}

} // namespace testing_support
