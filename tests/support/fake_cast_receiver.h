#pragma once

// Our own Cast receiver for the session tests and the cast benchmark: a TLS server on 127.0.0.1
// with a self-signed certificate made by openssl once per run, speaking the Cast v2 frames of
// the connection, heartbeat, receiver and media namespaces. It launches the default media
// receiver, answers LOAD, PLAY and PAUSE with media statuses and STOP with an empty receiver
// status; a Behaviour switches it to one of the ways a bad receiver fails. It records every
// message and every frame body it gets. Same thread as the test.

#include "app/network/cast_message.h"
#include "app/network/chromecast_device.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace testing_support {

class FakeCastReceiver : public QObject {
    Q_OBJECT
public:
    enum class Behaviour {
        normal,
        silent,           // TLS, then no answer at all
        noTls,            // a plain TCP server that writes text and closes
        slow,             // a plain TCP server that accepts and never starts the handshake
        oversize,         // answers CONNECT with a frame announcing 65,537 bytes
        malformed,        // four unusable frames in the same write before the launch status
        wrongRequestId,   // answers LOAD with a status carrying another requestId
        strayMediaStatus, // a status of no request (mediaSessionId 7), then LOAD_FAILED
        otherAppOnly,     // the launch status lists another application only
        noTransportId,    // the launched application has no transportId
        pingInLaunch,     // a PING from "receiver-ping" first; the status only after its PONG
        loadFailed,       // LOAD_FAILED
        loadLate,         // the LOAD answer after lateBy
        loadNever,        // no LOAD answer
        closeAfterLaunch, // closes right after the launch status
        closeAfterLoad,   // closes right after the LOAD answer
    };

    static constexpr const char* sessionId = "session-1";
    static constexpr const char* transportId = "transport-1";
    static constexpr const char* pingSource = "receiver-ping";
    static constexpr qint64 mediaSessionId = 1;
    static constexpr qint64 strayMediaSessionId = 7;

    explicit FakeCastReceiver(Behaviour behaviour = Behaviour::normal);
    ~FakeCastReceiver() override;

    // Starts listening on 127.0.0.1, port 0; empty on success, else what failed.
    QString listen();
    quint16 port() const;
    // The receiver as discovery would give it.
    ChromecastDevice device() const;

    // How long loadLate waits before it answers.
    std::chrono::milliseconds lateBy{300};
    // When set, a normal LOAD is answered only after the receiver has fetched the first 100
    // bytes of its contentId with a Range request, as a real receiver reads before it plays.
    bool fetchMedia = false;
    // The HTTP status of each such fetch (0 when it failed without one).
    const QList<int>& fetchStatuses() const { return fetchStatuses_; }

    const QList<CastMessage>& received() const { return received_; }
    // The received messages whose payload type is type.
    QList<CastMessage> receivedOfType(const std::string& type) const;
    // Every frame body received, as it came.
    const QList<QByteArray>& bodies() const { return bodies_; }
    int connections() const { return connections_; }
    // True once a client's connection has closed.
    bool clientGone() const { return clientGone_; }

    // A frame of a raw body (4-byte big-endian length first).
    static QByteArray frame(const QByteArray& body);
    // The self-signed certificate and key of this run; empty on success, else what failed.
    static QString certificate(QSslCertificate& certificate, QSslKey& key);

private:
    void accept(QTcpSocket* socket);
    void onRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const CastMessage& message);
    void answerLaunch(QTcpSocket* socket, const CastMessage& launch);
    void answerLoad(QTcpSocket* socket, const CastMessage& load);
    void fetchThenAnswer(QTcpSocket* socket, const CastMessage& load);
    static void reply(QTcpSocket* socket, const CastMessage& to, nlohmann::ordered_json payload);

    Behaviour behaviour_;
    std::unique_ptr<QTcpServer> server_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    QList<CastMessage> received_;
    QList<QByteArray> bodies_;
    std::optional<CastMessage> launchWaitingForPong_;
    std::unique_ptr<QNetworkAccessManager> network_;
    QList<int> fetchStatuses_;
    int connections_ = 0;
    bool clientGone_ = false;
};

} // namespace testing_support
