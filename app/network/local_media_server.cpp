#include "app/network/local_media_server.h"

#include "app/network/media_mime_type.h"
#include "app/network/media_server_logging.h"
#include "app/network/media_server_thread.h"
#include "app/network/socket_exception.h"
#include "app/platform/network_addresses.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <coroutine>
#include <utility>

namespace {

const QString kNoLocalNetwork = QStringLiteral("no local network");
const QString kServerStopped = QStringLiteral("server stopped");

// A listening TCP socket bound to the IPv4 address on an ephemeral port; -1 on failure, with
// the reason in failure.
int bindListener(const QHostAddress& address, quint16& port, QString& failure) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) {
        failure = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = 0;
    bound.sin_addr.s_addr = htonl(address.toIPv4Address());
    socklen_t size = sizeof bound;
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0 ||
        ::listen(socket, SOMAXCONN) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
        failure = QString::fromLocal8Bit(std::strerror(errno));
        ::close(socket);
        return -1;
    }
    port = ntohs(bound.sin_port);
    return socket;
}

// The end of an HTTP thread, awaited on the UI thread without blocking it.
struct Ending {
    bool done = false;
    std::coroutine_handle<> waiter;
};

struct EndingAwaiter {
    Ending* ending;
    bool await_ready() const noexcept { return ending->done; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { ending->waiter = waiter; }
    void await_resume() const noexcept {}
};

QCoro::Task<void> untilEnded(std::shared_ptr<MediaServerThread> thread) {
    auto ending = std::make_shared<Ending>();
    thread->whenEnded([ending] {
        ending->done = true;
        if (auto waiter = std::exchange(ending->waiter, {})) {
            // Resumed from the event loop, not from inside the thread object's own call: the
            // resumed frame may free the thread object.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    });
    thread->quit();
    if (!thread->ended()) {
        co_await EndingAwaiter{ending.get()};
    }
    // run() has returned; this only waits for Qt's own end of the thread.
    thread->wait();
}

} // namespace

LocalMediaServer::LocalMediaServer(MediaServerLimits limits) : limits_(limits) {}

LocalMediaServer::~LocalMediaServer() {
    // Its destructor quits and joins the HTTP thread, cutting every connection.
    thread_.reset();
}

QCoro::Task<QUrl> LocalMediaServer::serve(QString file, std::optional<QString> receiverHost) {
    const async::AliveToken alive = guard_.token();
    auto stopping = stop();
    const quint64 epoch = epoch_;
    co_await std::move(stopping);
    if (!alive.alive() || epoch != epoch_) {
        throw SocketException(kServerStopped);
    }

    const std::optional<QString> address = _lanAddress(receiverHost);
    if (!address) {
        throw SocketException(kNoLocalNetwork);
    }
    token_ = newToken();
    mimeType_ = mediaMimeType(file);

    quint16 port = 0;
    QString failure;
    MediaServerSetup setup;
    setup.listener = bindListener(QHostAddress(*address), port, failure);
    if (setup.listener < 0) {
        qCWarning(lcMediaServer) << "the media server cannot listen:" << failure;
        throw SocketException(failure);
    }
    setup.token = token_.toLatin1();
    setup.path = QFile::encodeName(file);
    setup.mimeType = mimeType_.toLatin1();
    setup.limits = limits_;
    const int listener = setup.listener;
    thread_ = std::make_shared<MediaServerThread>(std::move(setup), observer_);
    thread_->start();
    if (!thread_->isRunning() && !thread_->isFinished()) {
        // No thread could be made: nothing will ever take the listener over.
        thread_.reset();
        ::close(listener);
        throw SocketException(QStringLiteral("cannot start the media server"));
    }
    file_ = file;
    port_ = port;

    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(*address);
    url.setPort(port);
    const QString extension = mediaExtension(file);
    url.setPath(QLatin1Char('/') + token_ + QStringLiteral("/media") +
                    (extension.isEmpty() ? QString() : QLatin1Char('.') + extension),
                QUrl::DecodedMode);
    co_return url;
}

QCoro::Task<void> LocalMediaServer::stop() {
    ++epoch_;
    file_.reset();
    port_.reset();
    std::shared_ptr<MediaServerThread> thread = std::move(thread_);
    if (!thread) {
        co_return;
    }
    // Only the frame's own copy is touched from here on: this object may go meanwhile.
    co_await untilEnded(std::move(thread));
}

int LocalMediaServer::connectionCount() const {
    return thread_ ? thread_->setup().connections->load() : 0;
}

QString LocalMediaServer::pickLanAddress(const QStringList& addresses,
                                         const std::optional<QString>& receiverHost) {
    if (addresses.isEmpty()) {
        return {};
    }
    if (!receiverHost) {
        return addresses.first();
    }
    const QStringList host = receiverHost->split(QLatin1Char('.'));
    qsizetype best = 0;
    qsizetype bestScore = -1;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const QStringList parts = addresses[i].split(QLatin1Char('.'));
        qsizetype score = 0;
        while (score < parts.size() && score < host.size() && parts[score] == host[score]) {
            ++score;
        }
        if (score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return addresses[best];
}

std::optional<QString> LocalMediaServer::_lanAddress(const std::optional<QString>& receiverHost) {
    // IPv4 only: the listener is IPv4, and an IPv6 address would also have to be bracketed.
    QStringList addresses;
    const NetworkAddresses::Listing listing = NetworkAddresses::list();
    for (const NetworkAddresses::Interface& interface :
         listing.value_or(QList<NetworkAddresses::Interface>())) {
        for (const QNetworkAddressEntry& entry : interface.addresses) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                addresses.append(entry.ip().toString());
            }
        }
    }
    if (addresses.isEmpty()) {
        return std::nullopt;
    }
    return pickLanAddress(addresses, receiverHost);
}

QString LocalMediaServer::newToken() {
    static const char digits[] = "0123456789abcdef";
    QString token;
    token.reserve(16);
    for (int i = 0; i < 16; ++i) {
        token.append(QLatin1Char(digits[QRandomGenerator::system()->bounded(16)]));
    }
    return token;
}
