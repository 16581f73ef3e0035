/*
 * Drives one Cast session over a TLS socket: connect, launch the default media receiver, load one
 * URL, then play, pause and stop. start() runs the sequence as a coroutine that suspends on Wait
 * objects. Incoming bytes go through onReadyRead() to the decoder and on to handle(), which
 * settles the waits whose test a message passes; time-outs, closeChannel() and stop() settle them
 * with a failure. Since a coroutine resumes later from the event loop, it has to ask its
 * AliveToken before it touches the session again.
 */
#include "app/network/chromecast_session.h"

#include "app/async/detach.h"
#include "app/network/cast_logging.h"
#include "app/network/cast_names.h"
#include "app/network/chromecast_exception.h"

#include <QCoreApplication>

#include <coroutine>
#include <exception>
#include <limits>
#include <utility>

namespace names = CastNames;
using Json = nlohmann::ordered_json;
using std::chrono::milliseconds;

// One pending wait: for a message that passes the test, for the connection, or for a flush.
// Shared by the waiting coroutine and whoever settles it, so either may go first; the waiting
// coroutine is resumed from the event loop, never from inside the code that settled it.
struct ChromecastSession::Wait : std::enable_shared_from_this<ChromecastSession::Wait> {
    Test test; // empty: no message settles it
    // Filled by handle() before the wait is settled, and read only when there is no failure.
    std::optional<CastMessage> message;
    // Carries the new socket from the detached connector to run(); other waits leave it empty.
    std::unique_ptr<QSslSocket> socket;
    // Empty after settling means success, except for the flush in stop(), which ends without a
    // failure on a time-out too.
    std::optional<QString> failure;
    bool settled = false;
    // Empty until a coroutine suspends. A wait settled before that needs no resuming, because
    // await_ready() is then true.
    std::coroutine_handle<> waiter;
    // Besides keeping the limit, it is the context object of socket connections, which therefore
    // end with the wait.
    QTimer timer;
};

namespace {

QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

QString timedOut(milliseconds limit) {
    return names::message::timedOut.arg(limit.count());
}

// Awaits a wait until it is settled. It holds a plain pointer (the awaiting frame owns the wait):
// g++ 12 may destroy a co_await operand twice, which must cost nothing.
template <class W> struct Settled {
    W* wait;
    bool await_ready() const noexcept { return wait->settled; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { wait->waiter = waiter; }
    void await_resume() const noexcept {}
};

// Marks the wait settled and resumes its coroutine from the event loop. Connections made on
// the wait's own timer capture it by pointer: it outlives them, and a captured owner would keep
// it alive for ever.
template <class W> void finish(W& settled) {
    // Several signals may report the same end; returning here means the coroutine is resumed once
    // at most.
    if (settled.settled) {
        return;
    }
    settled.settled = true;
    settled.timer.stop();
    if (settled.waiter) {
        // The queued call owns the wait, because the other owners may have let go of it before the
        // event loop gets there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [wait = settled.shared_from_this()] {
                if (auto waiter = std::exchange(wait->waiter, {})) {
                    waiter.resume();
                }
            },
            Qt::QueuedConnection);
    }
}

bool isText(const Json& value, std::string_view expected) {
    return value.is_string() && value.get_ref<const std::string&>() == expected;
}

// The receiver's entry of the default media receiver in a RECEIVER_STATUS, else null.
const Json* runningApp(const Json& payload) {
    // Each level is tested for its JSON type before going deeper, so a malformed status gives null
    // rather than an exception. The result points into payload and is valid only as long as
    // payload is.
    const auto type = payload.find(names::key::type);
    if (type == payload.end() || !isText(*type, names::type::receiverStatus)) {
        return nullptr;
    }
    const auto status = payload.find(names::key::status);
    if (status == payload.end() || !status->is_object()) {
        return nullptr;
    }
    const auto applications = status->find(names::key::applications);
    if (applications == status->end() || !applications->is_array()) {
        return nullptr;
    }
    for (const Json& application : *applications) {
        if (!application.is_object()) {
            continue;
        }
        const auto appId = application.find(names::key::appId);
        if (appId != application.end() && isText(*appId, names::defaultMediaReceiver)) {
            return &application;
        }
    }
    return nullptr;
}

std::optional<QString> textField(const Json& object, std::string_view key) {
    // find() on a value that is not an object gives end(), so any JSON value may be passed.
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(found->get<std::string>());
}

// An integer member that fits in 64 signed bits.
std::optional<qint64> integerField(const Json& object, std::string_view key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) {
        return std::nullopt;
    }
    // Unsigned numbers count as integers too; one above 9223372036854775807 would turn negative in
    // the conversion below.
    if (found->is_number_unsigned() &&
        found->get<quint64>() > quint64(std::numeric_limits<qint64>::max())) {
        return std::nullopt;
    }
    return found->get<qint64>();
}

// Accepts refusals as well as a media status, so run() learns of a refused LOAD at once and not
// only at the time limit.
bool isLoadAnswer(const CastMessage& message, int requestId) {
    if (message.ns != text(names::mediaNs)) {
        return false;
    }
    const QString type = message.type();
    if (type != text(names::type::mediaStatus) && type != text(names::type::loadFailed) &&
        type != text(names::type::loadCancelled) && type != text(names::type::invalidRequest)) {
        return false;
    }
    // A status sent for another reason must not end the wait. A missing or non-integer id gives an
    // empty optional, which equals no number.
    return integerField(message.payload, names::key::requestId) == requestId;
}

// Runs the connector and hands its socket to the wait, unless the wait was settled (the session
// stopped) meanwhile: then the socket goes.
QCoro::Task<void> connectInto(ChromecastSession::Connector connector, ChromecastDevice device,
                              std::function<void(std::unique_ptr<QSslSocket>, QString)> deliver) {
    // This coroutine runs detached, with nobody awaiting it, so the connector's errors become text
    // and the outcome travels through deliver.
    std::unique_ptr<QSslSocket> socket;
    QString failure;
    try {
        socket = co_await connector(device);
        if (!socket) {
            failure = names::message::connectionClosed;
        }
    } catch (const ChromecastException& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    deliver(std::move(socket), failure);
}

} // namespace

// Deletes through the event loop, because closeChannel() can drop the socket while one of the
// socket's own signals is still being handled.
void ChromecastSession::DeleteLater::operator()(QObject* object) const {
    if (object) {
        object->deleteLater();
    }
}

ChromecastSession::ChromecastSession(ChromecastDevice device, ChromecastSessionLimits limits,
                                     QObject* parent)
    : QObject(parent), device_(std::move(device)), limits_(limits) {
    // Copied so that the connector does not capture the session: it runs in a detached coroutine
    // that may outlast it.
    const milliseconds connectLimit = limits_.connect;
    connector = [connectLimit](ChromecastDevice target) {
        return _connectTls(std::move(target), connectLimit);
    };
    // The timer is started in run() after CONNECT, so the first PING follows one interval later.
    connect(&heartbeat_, &QTimer::timeout, this, [this] {
        _send(text(names::heartbeatNs), text(names::receiverId),
              Json{{names::key::type, names::type::ping}});
    });
}

ChromecastSession::~ChromecastSession() {
    heartbeat_.stop();
    // The waiting coroutines are only scheduled here. They resume after the destructor, see from
    // their token that the session is gone and end without using it.
    failWaits(names::message::sessionStopped);
    if (socket_) {
        // Signals are cut before abort(), which could otherwise call closeChannel() on an object
        // being destroyed.
        disconnect(socket_.get(), nullptr, this, nullptr);
        socket_->abort();
        delete socket_.release();
    }
}

QCoro::Task<void> ChromecastSession::start(QUrl url, QString mimeType, milliseconds position,
                                           QString title) {
    const async::AliveToken alive = guard_.token();
    // Holds the exception beyond the catch block, since C++ forbids co_await inside a handler and
    // stop() has to be awaited.
    std::exception_ptr failure;
    try {
        co_await run(std::move(url), std::move(mimeType), position, std::move(title));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed start still ends in stop(), so an application already launched is told to stop. If
    // the session was destroyed meanwhile, its destructor has closed the socket and no member may
    // be used.
    if (alive.alive()) {
        co_await stop();
    }
    // Other exceptions are wrapped with their text, so a caller has one type to catch.
    try {
        std::rethrow_exception(failure);
    } catch (const ChromecastException&) {
        throw;
    } catch (const std::exception& error) {
        throw ChromecastException(QString::fromUtf8(error.what()));
    } catch (...) {
        throw ChromecastException(names::message::connectionClosed);
    }
}

QCoro::Task<void> ChromecastSession::run(QUrl url, QString mimeType, milliseconds position,
                                         QString title) {
    const async::AliveToken alive = guard_.token();
    // started_ stays set after a failure or a stop, so a further attempt needs a new session.
    if (started_) {
        throw ChromecastException(names::message::alreadyStarted);
    }
    started_ = true;
    // stop() may come before start(); the sequence then ends before a connection is attempted.
    if (stopped_) {
        throw ChromecastException(names::message::sessionStopped);
    }

    // 1. Connect; stop meanwhile fails the wait at once.
    auto connecting = std::make_shared<Wait>();
    // This wait is not in waits_; the member is how failWaits() reaches it.
    connecting_ = connecting;
    async::detach(connectInto(connector, device_,
                              [connecting](std::unique_ptr<QSslSocket> socket, QString failure) {
                                  // The session was stopped or destroyed while the connector was
                                  // still at work. The lambda owns the wait and does not use the
                                  // session, so it can still dispose of a socket that comes late.
                                  if (connecting->settled) {
                                      if (socket) {
                                          socket.release()->deleteLater();
                                      }
                                      return;
                                  }
                                  connecting->socket = std::move(socket);
                                  if (!failure.isEmpty()) {
                                      connecting->failure = failure;
                                  }
                                  finish(*connecting);
                              }),
                  QStringLiteral("cast connection"));
    co_await Settled<Wait>{connecting.get()};
    // The session may have gone during the suspension, so the token is asked before any member is
    // read.
    if (!alive.alive()) {
        throw ChromecastException(names::message::sessionStopped);
    }
    connecting_.reset();
    if (connecting->failure) {
        if (!stopped_) {
            qCDebug(lcCast) << "connection to the receiver failed:" << *connecting->failure;
        }
        throw ChromecastException(*connecting->failure);
    }
    socket_ = SocketPtr(connecting->socket.release());
    // Without a QObject parent, SocketPtr stays the socket's only owner.
    socket_->setParent(nullptr);
    decoder_ = CastFrameDecoder();
    connect(socket_.get(), &QSslSocket::readyRead, this, &ChromecastSession::onReadyRead);
    connect(socket_.get(), &QSslSocket::disconnected, this, &ChromecastSession::closeChannel);
    connect(socket_.get(), &QSslSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { closeChannel(); });
    // A disconnect from before the connections above were made sends no further signal, so the
    // state is checked once by hand.
    if (socket_->state() != QAbstractSocket::ConnectedState) {
        closeChannel();
        throw ChromecastException(names::message::connectionClosed);
    }

    // 2, 3. CONNECT and the heartbeat.
    _send(text(names::connectionNs), text(names::receiverId),
          Json{{names::key::type, names::type::connect}});
    heartbeat_.start(limits_.heartbeat);
    // The same holds for bytes that arrived before readyRead was connected: they are read now
    // rather than with the next packet.
    if (socket_->bytesAvailable() > 0) {
        onReadyRead();
    }

    // 4-6. LAUNCH, waiting for a status that lists the application.
    auto launched =
        _waitFor([](const CastMessage& message) { return runningApp(message.payload) != nullptr; },
                 limits_.launch);
    // The wait is already registered, since a QCoro task runs at once up to its first suspension.
    // The answer therefore cannot slip in before somebody listens for it.
    _send(text(names::receiverNs), text(names::receiverId),
          Json{{names::key::type, names::type::launch},
               {names::key::appId, names::defaultMediaReceiver},
               {names::key::requestId, nextRequestId()}});
    const CastMessage status = co_await std::move(launched);
    if (!alive.alive()) {
        throw ChromecastException(names::message::sessionStopped);
    }
    // The wait's test has already found the application in this message, so the pointer is not
    // null. The reference stays valid because status lives in this coroutine's frame.
    const Json& application = *runningApp(status.payload);
    // Messages to the application go to the transportId; the sessionId names it in STOP. Both are
    // read before the check, so that a launch without a transportId can still be stopped by
    // start().
    transportId_ = textField(application, names::key::transportId);
    sessionId_ = textField(application, names::key::sessionId);
    if (!transportId_) {
        throw ChromecastException(names::message::receiverDidNotStart);
    }

    // 7-10. CONNECT to the application, LOAD, and the answer carrying the LOAD's requestId.
    _send(text(names::connectionNs), *transportId_, Json{{names::key::type, names::type::connect}});
    // Taken once for both the test and the message, so that the answer is matched to this LOAD.
    const int loadId = nextRequestId();
    auto answered =
        _waitFor([loadId](const CastMessage& message) { return isLoadAnswer(message, loadId); },
                 limits_.load);
    Json metadata{{names::key::metadataType, names::value::genericMedia},
                  {names::key::title, title.toStdString()}};
    Json media{{names::key::contentId, url.toString(QUrl::FullyEncoded).toStdString()},
               {names::key::contentType, mimeType.toStdString()},
               {names::key::streamType, names::value::buffered},
               {names::key::metadata, std::move(metadata)}};
    // currentTime is in seconds, so a position of 1500 ms goes out as 1.5.
    _send(text(names::mediaNs), *transportId_,
          Json{{names::key::type, names::type::load},
               {names::key::requestId, loadId},
               {names::key::autoplay, true},
               {names::key::currentTime, double(position.count()) / 1000.0},
               {names::key::media, std::move(media)}});
    const CastMessage answer = co_await std::move(answered);
    if (!alive.alive()) {
        throw ChromecastException(names::message::sessionStopped);
    }
    // The remaining types isLoadAnswer() accepts are refusals, and the type itself becomes the
    // error message.
    if (answer.type() != text(names::type::mediaStatus)) {
        throw ChromecastException(answer.type());
    }
}

QCoro::Task<void> ChromecastSession::play() {
    return _media(names::type::play);
}

QCoro::Task<void> ChromecastSession::pause() {
    return _media(names::type::pause);
}

QCoro::Task<void> ChromecastSession::_media(std::string_view type) {
    // The transportId comes from the launch and the media session id from a media status, so a
    // command before both have arrived has no target.
    if (!transportId_ || !mediaSessionId_) {
        throw ChromecastException(names::message::nothingIsPlaying);
    }
    if (closed_ || stopped_) {
        throw ChromecastException(names::message::connectionClosed);
    }
    _send(text(names::mediaNs), *transportId_,
          Json{{names::key::type, type},
               {names::key::mediaSessionId, *mediaSessionId_},
               {names::key::requestId, nextRequestId()}});
    // This makes the function a coroutine, so the exceptions above reach whoever awaits the task.
    // It ends once the command is written, without waiting for the receiver's answer.
    co_return;
}

QCoro::Task<void> ChromecastSession::stop() {
    heartbeat_.stop();
    // Set before the waits are failed: a _waitFor() made from now on fails at once instead of
    // running into its time limit.
    stopped_ = true;
    failWaits(names::message::sessionStopped);
    // With the socket moved into this frame, closeChannel(), the destructor and a second stop()
    // find none. The flush below can finish even if the session is destroyed meanwhile, as no
    // member is used after the suspension.
    SocketPtr socket = std::move(socket_);
    if (!socket) {
        co_return;
    }
    // The session's handlers are cut so that the coming disconnect is not taken for a lost
    // channel.
    disconnect(socket.get(), nullptr, this, nullptr);
    // STOP has to name the application's session; if none was launched, the socket is just closed.
    if (sessionId_ && socket->state() == QAbstractSocket::ConnectedState) {
        // Encoded here and not through _send(), which writes to socket_, and that is empty by now.
        const CastMessage message{text(names::senderId), text(names::receiverId),
                                  text(names::receiverNs),
                                  Json{{names::key::type, names::type::stop},
                                       {names::key::sessionId, sessionId_->toStdString()},
                                       {names::key::requestId, nextRequestId()}}};
        const QByteArray frame = message.encode();
        // The first 4 bytes of a frame lie outside the size limit, as in _send(). If STOP is too
        // large or not written in full, the flush is skipped and the socket is closed without an
        // exception.
        if (frame.size() - 4 <= CastMessage::maxBodyBytes && socket->write(frame) == frame.size()) {
            auto flushed = std::make_shared<Wait>();
            QSslSocket* const raw = socket.get();
            Wait* const wait = flushed.get();
            // Plain bytes wait in one buffer and encrypted ones in the other; closing while either
            // still holds data could cut STOP off.
            const auto check = [wait, raw] {
                if (raw->bytesToWrite() == 0 && raw->encryptedBytesToWrite() == 0) {
                    finish(*wait);
                }
            };
            connect(raw, &QSslSocket::encryptedBytesWritten, &flushed->timer, check);
            connect(raw, &QSslSocket::bytesWritten, &flushed->timer, check);
            connect(raw, &QSslSocket::disconnected, &flushed->timer, [wait] { finish(*wait); });
            connect(raw, &QSslSocket::errorOccurred, &flushed->timer,
                    [wait](QAbstractSocket::SocketError) { finish(*wait); });
            connect(&flushed->timer, &QTimer::timeout, &flushed->timer, [wait] { finish(*wait); });
            flushed->timer.setSingleShot(true);
            // Bounds the wait: a receiver that no longer reads holds stop() up for this long at
            // most.
            flushed->timer.start(limits_.stopFlush);
            // If everything has been written already, no further signal would come, so the buffers
            // are looked at once directly.
            check();
            co_await Settled<Wait>{flushed.get()};
            disconnect(raw, nullptr, &flushed->timer, nullptr);
        }
    }
    socket->disconnectFromHost();
}

void ChromecastSession::_send(const QString& ns, const QString& destination, Json payload) {
    // Without a socket the message is dropped quietly. run() needs no check of its own for this,
    // because its next _waitFor() fails once the channel is closed or the session stopped.
    if (!socket_) {
        return;
    }
    const CastMessage message{text(names::senderId), destination, ns, std::move(payload)};
    const QByteArray frame = message.encode();
    // Thrown before anything is written, so the stream never carries part of a message that is too
    // large.
    if (frame.size() - 4 > CastMessage::maxBodyBytes) {
        throw ChromecastException(names::message::messageTooLarge);
    }
    socket_->write(frame);
}

QCoro::Task<CastMessage> ChromecastSession::_waitFor(Test test, milliseconds limit) {
    auto wait = std::make_shared<Wait>();
    wait->test = std::move(test);
    // Nothing but the timer could settle a wait made after the end, so it fails at once. closed_
    // is asked first and decides the message when both are set.
    if (closed_ || stopped_) {
        wait->failure = closed_ ? names::message::connectionClosed : names::message::sessionStopped;
        wait->settled = true;
    } else {
        // From here handle(), failWaits() and the timer can all settle it, and the first to do so
        // decides the outcome.
        waits_.push_back(wait);
        wait->timer.setSingleShot(true);
        connect(&wait->timer, &QTimer::timeout, this, [this, pending = wait.get(), limit] {
            pending->failure = timedOut(limit);
            // settle() also takes the wait out of waits_. It needs an owner for that, which the
            // captured plain pointer is not.
            settle(pending->shared_from_this());
        });
        wait->timer.start(limit);
    }
    co_await Settled<Wait>{wait.get()};
    // From here on only the frame's own wait is used, as the session may have been destroyed.
    if (wait->failure) {
        throw ChromecastException(*wait->failure);
    }
    co_return std::move(*wait->message);
}

QCoro::Task<std::unique_ptr<QSslSocket>> ChromecastSession::_connectTls(ChromecastDevice device,
                                                                        milliseconds limit) {
    auto socket = std::make_unique<QSslSocket>();
    // Receivers present self-signed certificates; only this socket skips the check.
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    // A wait outside any session's list: the TLS handshake, a socket error or the time limit
    // settles it.
    auto connected = std::make_shared<Wait>();
    QSslSocket* const raw = socket.get();
    Wait* const wait = connected.get();
    // encrypted comes after the TLS handshake, so the limit covers the TCP connection and the
    // handshake together.
    QObject::connect(raw, &QSslSocket::encrypted, &wait->timer, [wait] { finish(*wait); });
    QObject::connect(raw, &QSslSocket::errorOccurred, &wait->timer,
                     [wait, raw](QAbstractSocket::SocketError) {
                         // An error can still come between settling and resuming; without this
                         // test it would turn a success into a failure.
                         if (!wait->settled) {
                             wait->failure = raw->errorString();
                             finish(*wait);
                         }
                     });
    QObject::connect(&wait->timer, &QTimer::timeout, &wait->timer, [wait, limit] {
        wait->failure = timedOut(limit);
        finish(*wait);
    });
    connected->timer.setSingleShot(true);
    connected->timer.start(limit);
    // Called last, so that an error raised straight away finds its handlers connected.
    socket->connectToHostEncrypted(device.address, device.port);
    co_await Settled<Wait>{connected.get()};
    // The handlers hold plain pointers to this frame's wait, so they are removed before the socket
    // is handed on.
    QObject::disconnect(raw, nullptr, &connected->timer, nullptr);
    if (connected->failure) {
        socket->abort();
        throw ChromecastException(*connected->failure);
    }
    // Switches off Nagle's algorithm, so that small commands are not held back.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    co_return socket;
}

void ChromecastSession::onReadyRead() {
    if (!socket_) {
        return;
    }
    QSslSocket* const socket = socket_.get();
    const async::AliveToken alive = guard_.token();
    const QList<CastMessage> incoming = decoder_.add(socket->readAll());
    for (const CastMessage& message : incoming) {
        handle(message);
        // handle() emits a signal whose receivers may stop, close or delete the session. The rest
        // of the batch is dropped when the session is gone or its socket is no longer the one the
        // bytes came from.
        if (!alive.alive() || socket_.get() != socket) {
            return;
        }
    }
    // Checked after the loop, so the messages the decoder did return are handled before the
    // channel closes.
    if (decoder_.broken()) {
        qCWarning(lcCast) << "the receiver sent a frame over" << CastMessage::maxBodyBytes
                          << "bytes; closing the channel";
        closeChannel();
    }
}

void ChromecastSession::handle(const CastMessage& message) {
    const QString type = message.type();
    // PONG goes back to the id that sent the PING, and the message still runs through the steps
    // below.
    if (message.ns == text(names::heartbeatNs) && type == text(names::type::ping)) {
        try {
            _send(text(names::heartbeatNs), message.sourceId,
                  Json{{names::key::type, names::type::pong}});
        } catch (const ChromecastException&) {
            // A source id too long to answer: the PING goes unanswered.
        }
    }
    // Stored before the waits are settled, so an id carried by the answer to LOAD is known when
    // start() returns and play() or pause() can use it. A status without one keeps the earlier id.
    if (type == text(names::type::mediaStatus)) {
        const auto status = message.payload.find(names::key::status);
        if (status != message.payload.end() && status->is_array() && !status->empty() &&
            status->front().is_object()) {
            if (const auto id = integerField(status->front(), names::key::mediaSessionId)) {
                mediaSessionId_ = id;
            }
        }
    }
    // A copy, because settle() erases from waits_ while the loop runs. One message may settle
    // several waits.
    const auto waits = waits_;
    for (const auto& wait : waits) {
        if (!wait->settled && wait->test && wait->test(message)) {
            wait->message = message;
            settle(wait);
        }
    }
    // Emitted last, since a receiver of the signal may delete the session and no member may be
    // read after that.
    Q_EMIT messages(message);
}

void ChromecastSession::closeChannel() {
    // A lost connection can raise both an error and a disconnect; the first call does the work and
    // the next finds no socket.
    if (!socket_) {
        return;
    }
    qCDebug(lcCast) << "channel closed:" << socket_->errorString();
    closed_ = true;
    heartbeat_.stop();
    // Disconnected before abort(), whose own signals would otherwise enter this function again.
    disconnect(socket_.get(), nullptr, this, nullptr);
    socket_->abort();
    socket_.reset();
    failWaits(names::message::connectionClosed);
}

void ChromecastSession::settle(const std::shared_ptr<Wait>& wait) {
    // wait is a reference, so callers have to pass an owner that is not an element of waits_
    // itself; handle() passes one from its copy.
    std::erase(waits_, wait);
    finish(*wait);
}

void ChromecastSession::failWaits(const QString& reason) {
    // The list is emptied before the first wait is failed, so no settled wait stays in it.
    const auto waits = std::exchange(waits_, {});
    for (const auto& wait : waits) {
        if (!wait->settled) {
            wait->failure = reason;
            finish(*wait);
        }
    }
    // The connector itself keeps running; when it delivers, it finds the wait settled and its
    // socket is dropped.
    if (const auto connecting = std::exchange(connecting_, {});
        connecting && !connecting->settled) {
        connecting->failure = reason;
        finish(*connecting);
    }
}
