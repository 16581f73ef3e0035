/*
 * Takes one client socket through two alternating states, driven by socket notifiers. While
 * waiting, onReadable() gathers bytes in in_ and serveBuffered() cuts one request head from them;
 * respond() then switches to sending, where onWritable() pushes out the head and after it the
 * file's bytes. finishAnswer() either closes or returns to waiting. One timer, deadline_, serves
 * both the head and the idle limits, and a descriptor of -1 means there is nothing left to close.
 */
#include "app/network/media_connection.h"

#include "app/network/media_server_logging.h"

#include <QMetaObject>

#include <cerrno>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// The most one sendfile() call moves; the socket's buffer usually takes less.
constexpr qint64 kSendChunk = 4 * 1024 * 1024;
constexpr qsizetype kReadChunk = 16 * 1024;

} // namespace

MediaConnection::MediaConnection(int socket, const MediaServerSetup& setup, QObject* parent)
    : QObject(parent), socket_(socket), setup_(setup),
      readable_(socket, QSocketNotifier::Read, this),
      writable_(socket, QSocketNotifier::Write, this) {
    // Lowered again in shut(), exactly once, since shut() does nothing when socket_ is already -1.
    ++*setup_.connections;
    // A socket with room in its buffer is writable all the time, so this notifier would fire
    // without pause if left on between answers.
    writable_.setEnabled(false);
    connect(&readable_, &QSocketNotifier::activated, this, &MediaConnection::onReadable);
    connect(&writable_, &QSocketNotifier::activated, this, &MediaConnection::onWritable);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { close(); });
    opened_.start();
    // A new connection is there to send a request: the head's limit runs from now, short until
    // the token shows.
    headTimed_ = true;
    deadline_.start(setup_.limits.firstHead);
}

MediaConnection::~MediaConnection() {
    // shut() rather than close(): an object being destroyed must neither emit finished() nor ask
    // for its own deletion.
    shut(true);
}

void MediaConnection::close(bool abortive) {
    if (shut(abortive)) {
        // Deletion is deferred because close() is called from methods of this object that are
        // still running.
        deleteLater();
        Q_EMIT finished();
    }
}

bool MediaConnection::shut(bool abortive) {
    if (socket_ < 0) {
        return false;
    }
    // The notifiers go off before the descriptor is closed, as the system may soon give its number
    // to another file.
    readable_.setEnabled(false);
    writable_.setEnabled(false);
    deadline_.stop();
    if (file_ >= 0) {
        ::close(file_);
        file_ = -1;
    }
    if (abortive) {
        // Lingering for zero seconds makes close() drop unsent data and reset the connection
        // instead of ending it in order.
        const linger cut{1, 0};
        ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &cut, sizeof cut);
    }
    ::close(socket_);
    socket_ = -1;
    --*setup_.connections;
    return true;
}

void MediaConnection::onReadable() {
    if (state_ != State::waiting) {
        return;
    }
    char buffer[kReadChunk];
    const ssize_t read = ::recv(socket_, buffer, sizeof buffer, 0);
    if (read < 0) {
        // These three mean only that nothing could be read now; the notifier fires again when
        // there is data.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            close();
        }
        return;
    }
    if (read == 0) {
        // The client is gone; a head it did not finish is not answered.
        close();
        return;
    }
    in_.append(buffer, read);
    serveBuffered();
}

void MediaConnection::serveBuffered() {
    if (closed() || state_ != State::waiting || in_.isEmpty()) {
        return;
    }
    // Started once per head and not again for each chunk, so a client sending byte by byte gains
    // no time. It replaces the idle limit.
    if (!headTimed_) {
        headTimed_ = true;
        deadline_.start(setup_.limits.head);
    }
    const std::optional<qsizetype> length = MediaRequest::headLength(in_);
    // An unfinished head may wait for more until the buffer reaches headBytes: with a limit of
    // 8192, 8191 bytes wait and 8192 are answered with 400. A complete head over the limit is
    // refused at once.
    if (!length || *length > setup_.limits.headBytes) {
        if (in_.size() >= setup_.limits.headBytes) {
            respond(MediaAnswer::empty(400, nullptr), -1, nullptr);
        }
        return;
    }
    const QByteArray head = in_.first(*length);
    // Bytes after the head belong to the next request and stay in in_ until this answer is out.
    in_.remove(0, *length);
    const std::optional<MediaRequest> request = MediaRequest::parse(head);
    if (!request) {
        respond(MediaAnswer::empty(400, nullptr), -1, nullptr);
        return;
    }
    if (std::optional<MediaAnswer> refusal = MediaAnswer::refusal(*request, setup_.token)) {
        respond(std::move(*refusal), -1, &*request);
        return;
    }
    trusted_ = true;
    // Opened anew for each request, so the length is the file's current one. O_NONBLOCK keeps the
    // open from hanging on a FIFO, which the S_ISREG test then refuses.
    const int file = ::open(setup_.path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (file < 0 || ::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (file >= 0) {
            ::close(file);
        }
        respond(MediaAnswer::empty(404, &*request), -1, &*request);
        return;
    }
    respond(MediaAnswer::media(*request, status.st_size, setup_.mimeType), file, &*request);
}

// Takes over file, which is -1 when there is none: it is kept for sending or closed here, and the
// caller must not touch it again.
void MediaConnection::respond(MediaAnswer answer, int file, const MediaRequest* request) {
    state_ = State::sending;
    readable_.setEnabled(false);
    // No limit while sending: a paused receiver may hold its answer for as long as it likes.
    deadline_.stop();
    headTimed_ = false;
    closeAfter_ = answer.close;
    out_ = std::move(answer.head);
    outSent_ = 0;
    // A range of 200 to 499 starts with offset_ 200 and remaining_ 300.
    if (answer.body && file >= 0) {
        file_ = file;
        offset_ = answer.body->start;
        remaining_ = answer.body->length();
    } else {
        if (file >= 0) {
            ::close(file);
        }
        remaining_ = 0;
    }
    // Reported before a byte is sent: the record tells what was answered, not what arrived. Only
    // the head was moved out of answer, so its status still holds.
    if (setup_.answered) {
        setup_.answered(MediaRequestRecord{request ? request->method : QByteArray(),
                                           request ? request->header("range") : std::nullopt,
                                           answer.status});
    }
    writable_.setEnabled(true);
    // Tried at once, without waiting for the event loop; the notifier carries on with what the
    // socket does not take.
    onWritable();
}

void MediaConnection::onWritable() {
    if (closed() || state_ != State::sending) {
        return;
    }
    if (outSent_ < out_.size()) {
        // MSG_NOSIGNAL turns a vanished client into an EPIPE error instead of a SIGPIPE, which
        // would by default end the process.
        const ssize_t sent = ::send(socket_, out_.constData() + outSent_,
                                    size_t(out_.size() - outSent_), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                close();
            }
            return;
        }
        outSent_ += sent;
        if (outSent_ < out_.size()) {
            return;
        }
    }
    if (remaining_ > 0) {
        // sendfile() advances this copy, and offset_ follows only after a successful call.
        off_t offset = offset_;
        const ssize_t sent =
            ::sendfile(socket_, file_, &offset, size_t(std::min(remaining_, kSendChunk)));
        if (sent < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                // The client went away mid-body (EPIPE, ECONNRESET), or the file cannot be read.
                close();
            }
            return;
        }
        if (sent == 0) {
            // The file became shorter than announced: the answer cannot be completed.
            qCDebug(lcMediaServer) << "the served file ended early";
            close();
            return;
        }
        offset_ = offset;
        remaining_ -= sent;
        // Back to the event loop after each piece, so a fast client does not keep the thread from
        // its other work. A body of 10 MiB needs at least three calls.
        if (remaining_ > 0) {
            return;
        }
    }
    finishAnswer();
}

void MediaConnection::finishAnswer() {
    writable_.setEnabled(false);
    if (file_ >= 0) {
        ::close(file_);
        file_ = -1;
    }
    out_.clear();
    if (closeAfter_) {
        close();
        return;
    }
    waitForRequest();
}

void MediaConnection::waitForRequest() {
    state_ = State::waiting;
    readable_.setEnabled(true);
    // Runs until the next request's first bytes reach serveBuffered(), which puts the head's limit
    // in its place.
    deadline_.start(setup_.limits.idle);
    if (!in_.isEmpty()) {
        // A pipelined request: served from the event loop, not from inside this answer, so that
        // a client sending many cannot deepen the stack.
        QMetaObject::invokeMethod(this, &MediaConnection::serveBuffered, Qt::QueuedConnection);
    }
}
