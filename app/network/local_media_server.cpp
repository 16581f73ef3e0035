/*
 * Runs one HTTP thread per served file and builds the URL that reaches it. serve() first stops the
 * previous thread and waits for its end, then picks an address, makes a token, binds the listener
 * and hands it all to a new thread in a MediaServerSetup. The listener is bound before the thread
 * starts, so the port is known in time for the URL. serve() and stop() share epoch_: both move it
 * on, and a waiting serve() goes on only if it finds it unchanged.
 */
#include "app/network/local_media_server.h"

#include "app/network/ipv4_listener.h"
#include "app/network/media_mime_type.h"
#include "app/network/media_server_logging.h"
#include "app/network/media_server_thread.h"
#include "app/network/server_thread_ending.h"
#include "app/network/socket_exception.h"
#include "app/platform/network_addresses.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>

#include <unistd.h>

#include <utility>

namespace {

const QString kNoLocalNetwork = QStringLiteral("no local network");
const QString kServerStopped = QStringLiteral("server stopped");

} // namespace

LocalMediaServer::LocalMediaServer(MediaServerLimits limits) : limits_(limits) {}

LocalMediaServer::~LocalMediaServer() {
    // Its destructor quits and joins the HTTP thread, cutting every connection.
    thread_.reset();
}

QCoro::Task<QUrl> LocalMediaServer::serve(QString file, std::optional<QString> receiverHost) {
    const async::AliveToken alive = guard_.token();
    // A QCoro task runs from the call itself, so stop() has already moved epoch_ on when the next
    // line reads it. With epoch_ at 4, this serve holds 5; a stop() during the wait makes it 6 and
    // this serve gives up.
    auto stopping = stop();
    const quint64 epoch = epoch_;
    co_await std::move(stopping);
    // The token is asked first: after the wait this object may be gone, and then epoch_ must not
    // be read.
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
    setup.listener = bindIpv4Listener(QHostAddress(*address), port, failure);
    if (setup.listener < 0) {
        qCWarning(lcMediaServer) << "the media server cannot listen:" << failure;
        throw SocketException(failure);
    }
    setup.token = token_.toLatin1();
    setup.path = QFile::encodeName(file);
    setup.mimeType = mimeType_.toLatin1();
    setup.limits = limits_;
    // setup is moved away below, so the descriptor is kept for the path where the thread cannot
    // start.
    const int listener = setup.listener;
    thread_ = std::make_shared<MediaServerThread>(std::move(setup), observer_);
    thread_->start();
    // A quick thread may already have finished, so only neither running nor finished means that
    // start() failed.
    if (!thread_->isRunning() && !thread_->isFinished()) {
        // No thread could be made: nothing will ever take the listener over.
        thread_.reset();
        ::close(listener);
        throw SocketException(QStringLiteral("cannot start the media server"));
    }
    // Set only once the thread runs: a serve that fails leaves both empty, as stop() left them.
    file_ = file;
    port_ = port;

    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(*address);
    url.setPort(port);
    const QString extension = mediaExtension(file);
    // DecodedMode takes the path as plain text, so a percent sign in the extension is encoded
    // instead of being read as an escape.
    url.setPath(QLatin1Char('/') + token_ + QStringLiteral("/media") +
                    (extension.isEmpty() ? QString() : QLatin1Char('.') + extension),
                QUrl::DecodedMode);
    co_return url;
}

QCoro::Task<void> LocalMediaServer::stop() {
    // Moved on even when nothing is served, so that a serve() still waiting for an older thread
    // gives up.
    ++epoch_;
    file_.reset();
    port_.reset();
    // The move empties thread_ before the wait, so serving() is false at once and a second stop()
    // finds nothing to wait for.
    std::shared_ptr<MediaServerThread> thread = std::move(thread_);
    if (!thread) {
        co_return;
    }
    // Only the frame's own copy is touched from here on: this object may go meanwhile.
    co_await untilServerThreadEnded(std::move(thread));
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
    // A failed listing counts as an empty one, which serve() reports as no local network.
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
        // Each digit carries 4 random bits, 64 for the whole token.
        token.append(QLatin1Char(digits[QRandomGenerator::system()->bounded(16)]));
    }
    return token;
}
