#pragma once

// One cast to a Chromecast over the Cast v2 channel: a TLS connection to the receiver, CONNECT,
// a PING every few seconds, LAUNCH of the default media receiver, LOAD of the media at a
// position, then PLAY, PAUSE and STOP. Every decoded incoming message goes out on messages();
// a PING is answered with PONG at once and a media status keeps its mediaSessionId.
//
// The receiver's certificate is not checked (receivers use self-signed ones): that holds for
// this session's socket only, never for the default TLS configuration. So a host on the LAN that
// poses as the receiver can read the media URL; discovery keeps only addresses on the LAN.
//
// A peer cannot hang or steer the session: each wait has its limit; a frame over 64 KiB, a close
// or a TLS error ends the channel and fails every pending wait, and later play and pause, with
// "connection closed"; LOAD completes only on the answer that carries its requestId; stop during
// start fails the start at once and sends nothing more. The media URL (it holds an access token)
// is never logged.
//
// Owns its socket, frame decoder, heartbeat timer and pending waits. UI thread; everything runs
// on its event loop. Destroying the session fails whatever still waits with "session stopped".
// A session is not reused after stop.

#include "app/async/alive_guard.h"
#include "app/network/cast_frame_decoder.h"
#include "app/network/cast_message.h"
#include "app/network/chromecast_device.h"
#include "app/network/chromecast_session_limits.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QSslSocket>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class ChromecastSession : public QObject {
    Q_OBJECT
public:
    using Connector = std::function<QCoro::Task<std::unique_ptr<QSslSocket>>(ChromecastDevice)>;
    using Test = std::function<bool(const CastMessage&)>;

    explicit ChromecastSession(ChromecastDevice device, ChromecastSessionLimits limits = {},
                               QObject* parent = nullptr);
    ~ChromecastSession() override;

    const ChromecastDevice& device() const { return device_; }
    const ChromecastSessionLimits& limits() const { return limits_; }

    // The connection routine; by default _connectTls within limits().connect. A connector gives
    // a socket whose TLS handshake is done, or fails.
    Connector connector;

    // Connects, launches the default media receiver and loads url at position; completes when
    // the receiver answers the LOAD with a media status. Any failure stops the session and is
    // a ChromecastException.
    QCoro::Task<void> start(QUrl url, QString mimeType, std::chrono::milliseconds position,
                            QString title);
    // Media PLAY or PAUSE, without waiting for an answer. "nothing is playing" before a media
    // session id is known, "connection closed" once the channel has gone.
    QCoro::Task<void> play();
    QCoro::Task<void> pause();
    // Sends STOP for a launched application (flushed within limits().stopFlush), then closes the
    // channel. Never fails.
    QCoro::Task<void> stop();

    int requestId() const { return requestId_; }
    const std::optional<QString>& transportId() const { return transportId_; }
    const std::optional<QString>& sessionId() const { return sessionId_; }
    const std::optional<qint64>& mediaSessionId() const { return mediaSessionId_; }

    // Writes one message from "sender-0" when connected, else nothing. Fails with "message too
    // large" on a body over CastMessage::maxBodyBytes.
    void _send(const QString& ns, const QString& destination, nlohmann::ordered_json payload);
    // The first incoming message that passes the test; fails after limit, or at once when the
    // channel closes or the session stops. It waits from the call on, so call it before sending
    // the request it waits for.
    QCoro::Task<CastMessage> _waitFor(Test test,
                                      std::chrono::milliseconds limit = std::chrono::seconds(12));
    // One media command to the launched application.
    QCoro::Task<void> _media(std::string_view type);
    // A TLS connection to the device within limit (connection and handshake), any certificate
    // accepted on this socket alone.
    static QCoro::Task<std::unique_ptr<QSslSocket>>
    _connectTls(ChromecastDevice device, std::chrono::milliseconds limit = std::chrono::seconds(6));

Q_SIGNALS:
    // Every usable incoming message, in arrival order.
    void messages(const CastMessage& message);

private:
    struct Wait;
    struct DeleteLater {
        void operator()(QObject* object) const;
    };
    using SocketPtr = std::unique_ptr<QSslSocket, DeleteLater>;

    QCoro::Task<void> run(QUrl url, QString mimeType, std::chrono::milliseconds position,
                          QString title);
    void onReadyRead();
    void handle(const CastMessage& message);
    void closeChannel();
    void settle(const std::shared_ptr<Wait>& wait);
    void failWaits(const QString& reason);
    int nextRequestId() { return ++requestId_; }

    ChromecastDevice device_;
    ChromecastSessionLimits limits_;
    SocketPtr socket_;
    CastFrameDecoder decoder_;
    QTimer heartbeat_;
    std::vector<std::shared_ptr<Wait>> waits_;
    std::shared_ptr<Wait> connecting_;
    int requestId_ = 0;
    std::optional<QString> transportId_;
    std::optional<QString> sessionId_;
    std::optional<qint64> mediaSessionId_;
    bool started_ = false;
    bool stopped_ = false;
    bool closed_ = false;
    async::AliveGuard guard_; // last: dies first
};
