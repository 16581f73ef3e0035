/*
 * Runs one browser connection as a state machine driven by the socket's readyRead. onReadable
 * calls readHead while a request head is expected and readBody otherwise; answerRequest answers at
 * once or lets beginUpload open a file, which readBody fills and completeUpload puts in place.
 * bodyLeft_ ties the steps together: it is set before routing, falls as body bytes are consumed,
 * and helps answer() decide whether the connection can be kept. A single timer, deadline_, is
 * restarted with the limit of the phase being entered.
 */
#include "app/network/wifi_transfer_connection.h"

#include "app/network/network_log.h"
#include "app/network/wifi_transfer_route.h"
#include "app/network/wifi_transfer_server.h"

#include <QDir>
#include <QStorageInfo>
#include <QTcpSocket>
#include <QUrlQuery>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace {

// What one read moves from the socket to the file.
constexpr qint64 kBodyChunk = 256 * 1024;
// The socket's own buffer: beyond it Qt stops reading and TCP slows the sender.
constexpr qint64 kReadBuffer = 1024 * 1024;
// How long a refused upload's body is still read after the answer, so the browser sees the
// answer instead of a reset.
constexpr std::chrono::milliseconds kDrainTime{2000};

QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 415:
        return "Unsupported Media Type";
    default:
        return "Internal Server Error";
    }
}

// The declared body length: 0 without one, -1 when it cannot be read.
qint64 contentLength(const MediaRequest& request) {
    const std::optional<QByteArray> length = request.header("content-length");
    if (!length) {
        return 0;
    }
    bool ok = false;
    const qint64 value = length->split(',').front().trimmed().toLongLong(&ok);
    // A number too large for 64 bits fails the conversion, so it gives -1 and the request is
    // answered with 400, as a negative one is.
    return ok && value >= 0 ? value : -1;
}

std::optional<QString> uploadedName(const MediaRequest& request) {
    const qsizetype question = request.target.indexOf('?');
    if (question < 0) {
        return std::nullopt;
    }
    QByteArray query = request.target.sliced(question + 1);
    query.truncate(query.indexOf('#') < 0 ? query.size() : query.indexOf('#'));
    const QUrlQuery items(QString::fromLatin1(query));
    if (!items.hasQueryItem(QStringLiteral("name"))) {
        return std::nullopt;
    }
    // Decoding turns "a%20b.mp4" into "a b.mp4", but also "%2F" into "/". The result is raw client
    // input, so beginUpload passes it through safeName before building a path from it.
    return items.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
}

std::optional<qint64> storageFree(const WifiTransferLimits& limits, const QString& folder) {
    if (limits.freeSpace) {
        return limits.freeSpace(folder);
    }
    const QStorageInfo storage(folder);
    if (!storage.isValid()) {
        return std::nullopt;
    }
    return storage.bytesAvailable();
}

} // namespace

WifiTransferConnection::WifiTransferConnection(QTcpSocket* socket, const WifiTransferSetup& setup,
                                               QObject* parent)
    : QObject(parent), socket_(socket), setup_(setup) {
    socket_->setParent(this);
    socket_->setReadBufferSize(kReadBuffer);
    connect(socket_, &QTcpSocket::readyRead, this, &WifiTransferConnection::onReadable);
    connect(socket_, &QTcpSocket::disconnected, this, &WifiTransferConnection::close);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &WifiTransferConnection::close);
    waitForRequest();
    // Bytes that arrived before the connect above raise no further readyRead for themselves, so
    // they are handled here.
    if (socket_->bytesAvailable() > 0) {
        onReadable();
    }
}

WifiTransferConnection::~WifiTransferConnection() {
    // An upload still open here is abandoned: its destructor removes its files.
    upload_.reset();
    if (!closed_) {
        socket_->abort();
    }
}

void WifiTransferConnection::waitForRequest() {
    state_ = State::head;
    deadline_.start(setup_.limits.idle);
}

void WifiTransferConnection::close() {
    if (closed_) {
        return;
    }
    // Set first, because abort() and the signal handlers may lead back here. The loops in
    // onReadable and readBody also test it after each step.
    closed_ = true;
    deadline_.stop();
    if (upload_) {
        qCInfo(lcNetwork) << "an upload over Wi-Fi was cut off before its end";
    }
    upload_.reset();
    socket_->disconnect(this);
    socket_->abort();
    // Deferred because close() can run inside onReadable or answer(), whose frames still use this
    // object.
    deleteLater();
    Q_EMIT finished();
}

void WifiTransferConnection::onReadable() {
    while (!closed_) {
        // Counts unread bytes in both places, so moving them from the socket to in_ is no
        // progress. With 300 bytes of an unfinished head, before and after are both 300 and the
        // loop waits for more.
        const qint64 before = socket_->bytesAvailable() + in_.size();
        if (state_ == State::head) {
            readHead();
        } else {
            readBody();
            if (state_ == State::closing && bodyLeft_ == 0 && !closed_) {
                // Everything the client sent is read: the answer is out and nothing resets it.
                socket_->disconnectFromHost();
                return;
            }
        }
        const qint64 after = socket_->bytesAvailable() + in_.size();
        // Go on with pipelined bytes while a step used some; otherwise wait for more.
        if (state_ == State::closing || after == 0 || (after == before && state_ == State::head)) {
            return;
        }
        if (state_ != State::head && bodyLeft_ > 0 && socket_->bytesAvailable() == 0) {
            return;
        }
    }
}

void WifiTransferConnection::readHead() {
    // The few bytes beyond headBytes let in_ grow past the limit, which is what makes the size
    // tests below able to fire. The cap also keeps in_ at 16388 bytes by default, well under
    // readBody's buffer.
    const qint64 room = setup_.limits.headBytes + 4 - in_.size();
    if (room > 0) {
        in_ += socket_->read(room);
    }
    // Switches from the idle limit to the head limit once: with the defaults, 120000 ms left
    // becomes 30000. Later pieces of the same head find less time left and do not extend it, so a
    // slow trickle cannot hold the connection.
    if (!in_.isEmpty() && deadline_.remainingTime() > int(setup_.limits.head.count())) {
        deadline_.start(setup_.limits.head); // a head has begun
    }
    const std::optional<qsizetype> length = MediaRequest::headLength(in_);
    if (!length) {
        if (in_.size() > setup_.limits.headBytes) {
            answer(400, {}, {}, true);
        }
        return;
    }
    if (*length > setup_.limits.headBytes) {
        answer(400, {}, {}, true);
        return;
    }
    const std::optional<MediaRequest> request = MediaRequest::parse(in_.first(*length));
    // What follows the head stays in in_: the start of the body, which readBody takes before
    // reading the socket, or the next request.
    in_.remove(0, *length);
    if (!request) {
        answer(400, {}, {}, true);
        return;
    }
    answerRequest(*request);
}

void WifiTransferConnection::answerRequest(const MediaRequest& request) {
    keepAlive_ = request.keepAlive();
    const qint64 length = contentLength(request);
    if (length < 0) {
        answer(400, {}, {}, true);
        return;
    }
    // A refusal reads the body that is still coming before it closes (answer()).
    bodyLeft_ = request.header("transfer-encoding") ? std::numeric_limits<qint64>::max() : length;
    switch (wifiTransferRoute(request.method, request.path(), setup_.token)) {
    case WifiTransferRoute::favicon:
    case WifiTransferRoute::notFound:
        answer(404, {}, {}, true);
        return;
    case WifiTransferRoute::forbidden: {
        // The count sits behind a pointer in the setup and is not reset by this connection.
        const int count = ++*setup_.badRequests;
        answer(403, {}, {}, true);
        // Equality, not "at least", so requests counted after the limit do not call it again. The
        // 403 is written first, as the callback may stop the server.
        if (count == setup_.limits.badRequests && setup_.limitReached) {
            setup_.limitReached();
        }
        return;
    }
    case WifiTransferRoute::page:
        if (request.hasBody()) {
            answer(400, {}, {}, true);
            return;
        }
        answer(200, "text/html; charset=utf-8", setup_.page);
        return;
    case WifiTransferRoute::upload:
        beginUpload(request);
        return;
    }
}

void WifiTransferConnection::beginUpload(const MediaRequest& request) {
    const bool expectsContinue =
        request.header("expect").value_or(QByteArray()).toLower() == "100-continue";
    if (request.header("transfer-encoding")) {
        // The body's end is not declared: what comes is dropped until the client closes or the
        // drain time ends, so the answer is read before the connection goes.
        answer(411, {}, {}, true);
        return;
    }
    sinceSpaceCheck_ = 0;
    awaitingContinue_ = expectsContinue;

    const std::optional<QString> name = WifiTransferServer::safeName(uploadedName(request));
    if (!name) {
        // A client waiting for 100 Continue has not been told to send its body, so it gets the
        // refusal now, and the connection closes because the body may or may not follow. With an
        // empty body there is nothing to drop.
        if (expectsContinue || bodyLeft_ == 0) {
            answer(415, {}, {}, expectsContinue);
            return;
        }
        // readBody drops the whole body and then sends discardStatus_, after which the connection
        // can be kept. Dropped bytes do not restart the timer, so the body has one idle period in
        // total.
        state_ = State::discard;
        discardStatus_ = 415;
        deadline_.start(setup_.limits.idle);
        return;
    }
    folder_ = setup_.directoryFor(*name);
    // Must come before the space check: QStorageInfo gives no valid reading for a folder that does
    // not exist.
    if (!QDir().mkpath(folder_)) {
        qCWarning(lcNetwork) << "cannot make the folder for files received over Wi-Fi";
        answer(500, {}, {}, true);
        return;
    }
    if (!spaceLeftFor(bodyLeft_)) {
        answer(413, {}, {}, true);
        return;
    }
    upload_ = WifiTransferUpload::begin(folder_, *name);
    if (!upload_) {
        qCWarning(lcNetwork) << "cannot make a file for an upload over Wi-Fi";
        answer(500, {}, {}, true);
        return;
    }
    // Sent only after the name, folder, space and file have passed, so a waiting client does not
    // send a body that would be refused.
    if (expectsContinue) {
        socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
        awaitingContinue_ = false;
    }
    state_ = State::upload;
    deadline_.start(setup_.limits.idle);
    // An empty file brings no body bytes to trigger readBody, so it is finished here.
    if (bodyLeft_ == 0) {
        completeUpload();
    }
}

// bytes is what is still to be written: the whole length at first, then the remainder, since
// written data has already lowered the free space. With the default margin, 100 MiB to come needs
// 356 MiB available.
bool WifiTransferConnection::spaceLeftFor(qint64 bytes) const {
    const std::optional<qint64> available = storageFree(setup_.limits, folder_);
    return available && *available - setup_.limits.spaceMargin >= bytes;
}

void WifiTransferConnection::readBody() {
    std::array<char, kBodyChunk> buffer;
    while (bodyLeft_ > 0 && !closed_) {
        qint64 got = 0;
        if (!in_.isEmpty()) {
            // Bounded by bodyLeft_ so that bytes of a following request stay in in_.
            got = std::min<qint64>(in_.size(), bodyLeft_);
            std::copy_n(in_.constData(), got, buffer.data());
            in_.remove(0, got);
        } else {
            got = socket_->read(buffer.data(), std::min<qint64>(bodyLeft_, kBodyChunk));
            if (got <= 0) {
                break;
            }
        }
        bodyLeft_ -= got;
        // Covers both discard and closing. Skipping the timer restart below keeps the drain time a
        // fixed limit however much the client sends.
        if (state_ != State::upload) {
            continue; // dropped
        }
        deadline_.start(setup_.limits.idle);
        if (!upload_->write(buffer.data(), got)) {
            qCWarning(lcNetwork) << "cannot write a file received over Wi-Fi";
            // Released before answering, because answer() can close the connection and close()
            // would log a remaining upload as cut off.
            upload_.reset();
            answer(500, {}, {}, true);
            return;
        }
        sinceSpaceCheck_ += got;
        // Reading the free space for each chunk would be wasteful; with the defaults it happens
        // once per 16 MiB, or 64 full chunks.
        if (sinceSpaceCheck_ >= setup_.limits.spaceCheckEvery) {
            sinceSpaceCheck_ = 0;
            if (!spaceLeftFor(bodyLeft_)) {
                upload_.reset();
                answer(413, {}, {}, true);
                return;
            }
        }
    }
    if (bodyLeft_ > 0 || closed_) {
        return;
    }
    if (state_ == State::upload) {
        completeUpload();
    } else if (state_ == State::discard) {
        answer(discardStatus_);
    }
}

void WifiTransferConnection::completeUpload() {
    // Moved out so that upload_ is empty from here on: a close() during the callback or the answer
    // no longer sees an upload in progress. The local releases it on either return.
    std::unique_ptr<WifiTransferUpload> upload = std::move(upload_);
    if (!upload->finish()) {
        qCWarning(lcNetwork) << "cannot put a file received over Wi-Fi in place";
        answer(500, {}, {}, true);
        return;
    }
    // Reported before the answer, so by the time the browser reads "OK" the receiver has been told
    // of the file.
    if (setup_.received) {
        setup_.received(upload->target());
    }
    answer(200, "text/plain; charset=utf-8", "OK");
}

void WifiTransferConnection::answer(int status, const QByteArray& contentType,
                                    const QByteArray& body, bool close) {
    // Unread body bytes force a close even for a keep-alive client, as they would otherwise be
    // parsed as the next request head.
    const bool closing = close || !keepAlive_ || bodyLeft_ > 0;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    if (!contentType.isEmpty()) {
        head += "Content-Type: " + contentType + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
    head += closing ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    socket_->write(head + body);
    socket_->flush();
    if (!closing) {
        waitForRequest();
        return;
    }
    // What is still coming is read for a while, so the answer is not lost to a reset.
    state_ = State::closing;
    deadline_.start(kDrainTime);
    // Unlike abort(), this sends what is still in the write buffer before it closes. With body
    // bytes left, the socket stays open until they are read or the drain time ends.
    if (bodyLeft_ == 0) {
        socket_->disconnectFromHost();
    }
}
