/*
 * Serves uploads from one HTTP thread per run and hands the caller the page's URL. start() ends
 * the previous run, finds an address, draws a token, binds a listener and moves all of it in a
 * setup to a new thread; stop() takes that thread out of the object and waits for its end. Each
 * stop, and so each start, raises epoch_, by which a waiting coroutine or a late hook learns that
 * its run is over. The storage root is shared by the whole process and kept behind a mutex, since
 * the HTTP thread reads it while choosing folders.
 */
#include "app/network/wifi_transfer_server.h"

#include "app/async/detach.h"
#include "app/network/ipv4_listener.h"
#include "app/network/network_log.h"
#include "app/network/server_thread_ending.h"
#include "app/network/socket_exception.h"
#include "app/network/stream_download.h"
#include "app/network/upnp_format.h"
#include "app/network/wifi_transfer_thread.h"
#include "app/platform/network_addresses.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>

#include <unistd.h>

#include <utility>

namespace {

const QString kServerStopped = QStringLiteral("server stopped");
const QString kProductFolder = QStringLiteral("Vexalune");
// Leaves out i, l, o, 0 and 1, which are easily misread. The 31 characters left give 31^6, about
// 887 million, tokens of length 6.
constexpr char kTokenCharacters[] = "abcdefghjkmnpqrstuvwxyz23456789";
constexpr int kTokenLength = 6;

QMutex& rootLock() {
    static QMutex lock;
    return lock;
}

// Hands out a reference, so the caller must hold rootLock() for as long as it uses it.
QString& rootValue() {
    static QString root;
    return root;
}

QByteArray uploadPage() {
    QFile page(QStringLiteral(":/wifi_transfer/wifi_transfer_page.html"));
    if (!page.open(QIODevice::ReadOnly)) {
        qCWarning(lcNetwork) << "the upload page is missing from the program";
        // The server still starts without the page and then has an empty one to serve.
        return {};
    }
    return page.readAll();
}

} // namespace

WifiTransferServer::WifiTransferServer(DirectoryFor directoryFor,
                                       std::function<void(const QString&)> onReceived,
                                       std::function<void()> onStopped, WifiTransferLimits limits)
    : directoryFor_(std::move(directoryFor)), onReceived_(std::move(onReceived)),
      onStopped_(std::move(onStopped)), limits_(std::move(limits)) {}

// If a stop() is still waiting, it has already taken the thread, so thread_ is null here and
// nothing is joined.
WifiTransferServer::~WifiTransferServer() {
    // Its destructor quits and joins the HTTP thread, cutting every connection.
    thread_.reset();
}

QCoro::Task<std::optional<QString>> WifiTransferServer::start() {
    const async::AliveToken alive = guard_.token();
    // stop() runs up to its first wait as soon as it is called, so epoch_ is raised before the
    // next line reads it. With epoch_ at 4, this start notes 5; another stop during the wait makes
    // it 6, and the comparison below fails. Reading epoch_ after the wait would take the other
    // caller's number for its own.
    auto stopping = stop();
    const quint64 epoch = epoch_;
    co_await std::move(stopping);
    // The token is asked first, because epoch_ cannot be read once the object is gone.
    if (!alive.alive() || epoch != epoch_) {
        throw SocketException(kServerStopped);
    }

    const std::optional<QString> address = lanAddress_ ? lanAddress_() : _lanAddress();
    if (!address) {
        // Returns before a token is drawn, so token() still gives the previous one.
        co_return std::nullopt;
    }
    token_ = newToken();
    // Shared with the setup below, so badRequests() reads the very count that the HTTP thread
    // raises.
    badRequests_ = std::make_shared<std::atomic<int>>(0);

    quint16 port = 0;
    QString failure;
    WifiTransferSetup setup;
    setup.listener = bindIpv4Listener(QHostAddress(*address), port, failure);
    if (setup.listener < 0) {
        qCWarning(lcNetwork) << "the Wi-Fi upload server cannot listen:" << failure;
        throw SocketException(failure);
    }
    setup.token = token_.toLatin1();
    setup.page = uploadPage();
    setup.directoryFor = directoryFor_ ? directoryFor_ : DirectoryFor(&publicDirectoryFor);
    setup.limits = limits_;
    setup.badRequests = badRequests_;
    // The setup is moved away below, but the descriptor's number is still needed if the thread
    // cannot be made.
    const int listener = setup.listener;
    auto received = [this, alive](const QString& file) {
        if (alive.alive() && onReceived_) {
            onReceived_(file);
        }
    };
    // Carries this run's epoch, so a call still queued when the run ends is recognised as old by
    // stopOnBadRequests().
    auto limitReached = [this, alive, epoch = epoch_] {
        if (alive.alive()) {
            async::detach(stopOnBadRequests(epoch), QStringLiteral("Wi-Fi upload server stop"));
        }
    };
    thread_ = std::make_shared<WifiTransferThread>(std::move(setup), std::move(received),
                                                   std::move(limitReached));
    thread_->start();
    // A thread that has already finished counts as started: its run() had the listener and closed
    // it. Only one that is neither running nor finished never reached run().
    if (!thread_->isRunning() && !thread_->isFinished()) {
        // No thread could be made: nothing will ever take the listener over.
        thread_.reset();
        ::close(listener);
        throw SocketException(QStringLiteral("cannot start the Wi-Fi upload server"));
    }
    // Set last, so a failed start leaves port() empty.
    port_ = port;
    // The closing slash makes the token a folder, beneath which a browser resolves relative links.
    co_return QStringLiteral("http://") + *address + QLatin1Char(':') + QString::number(port) +
        QLatin1Char('/') + token_ + QLatin1Char('/');
}

QCoro::Task<void> WifiTransferServer::stop() {
    ++epoch_;
    port_.reset();
    // Moving the pointer out makes running() false and connectionCount() 0 at once, while the
    // thread may still be ending.
    std::shared_ptr<WifiTransferThread> thread = std::move(thread_);
    if (!thread) {
        co_return;
    }
    // Only the frame's own copy is touched from here on: this object may go meanwhile.
    co_await untilServerThreadEnded(std::move(thread));
}

QCoro::Task<void> WifiTransferServer::stopOnBadRequests(quint64 epoch) {
    if (epoch != epoch_) {
        co_return; // already stopped or started anew
    }
    qCInfo(lcNetwork) << "the Wi-Fi upload server stopped after" << limits_.badRequests
                      << "requests for wrong addresses";
    // Taken before the wait, as the object may be destroyed while the thread ends.
    const async::AliveToken alive = guard_.token();
    co_await stop();
    if (alive.alive() && onStopped_) {
        // Told only after the stop, so the hook may start the server again.
        onStopped_();
    }
}

// The counter exists from construction and outlasts a stop, so the count can still be read
// afterwards.
int WifiTransferServer::badRequests() const {
    return badRequests_->load();
}

int WifiTransferServer::connectionCount() const {
    return thread_ ? thread_->connectionCount() : 0;
}

QString WifiTransferServer::storageRoot() {
    const QMutexLocker locked(&rootLock());
    // Returns a copy made under the lock, which the caller may use without it.
    return rootValue();
}

void WifiTransferServer::setStorageRoot(const QString& root) {
    const QMutexLocker locked(&rootLock());
    rootValue() = root;
}

QString WifiTransferServer::publicDirectoryFor(const QString& name) {
    const bool audio = StreamDownload::isAudioName(name);
    // Read once, so a root changed meanwhile cannot mix two answers. The folder is only named
    // here, not created.
    const QString root = storageRoot();
    QString base;
    if (!root.isEmpty()) {
        base =
            root + QLatin1Char('/') + (audio ? QStringLiteral("Music") : QStringLiteral("Movies"));
    } else {
        base = QStandardPaths::writableLocation(audio ? QStandardPaths::MusicLocation
                                                      : QStandardPaths::MoviesLocation);
    }
    return base + QLatin1Char('/') + kProductFolder;
}

std::optional<QString> WifiTransferServer::safeName(const std::optional<QString>& name) {
    if (!name) {
        return std::nullopt;
    }
    // lastIndexOf gives -1 for no match, so a plain name is kept whole from position 0. In
    // "a/b\c.mp4" the separators are at 1 and 3; the larger wins and the part is "c.mp4".
    const qsizetype cut =
        std::max(name->lastIndexOf(QLatin1Char('/')), name->lastIndexOf(QLatin1Char('\\')));
    const QString part = name->sliced(cut + 1);
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // A placeholder to complete the URL that StreamDownload::fileName takes; nothing connects to
    // it.
    url.setHost(QStringLiteral("x"));
    // Decoded mode takes a "%" in the name literally: "50%25.mp4" keeps its "%25" instead of
    // turning it into "%".
    url.setPath(QLatin1Char('/') + part, QUrl::DecodedMode);
    // Only the name's own extension counts: the MIME type is not given, so a name without a
    // media extension gets none.
    if (!StreamDownload::extensionOf(part) ||
        !(StreamDownload::isVideoName(part) || StreamDownload::isAudioName(part))) {
        return std::nullopt;
    }
    return StreamDownload::fileName(url, part);
}

std::optional<QString> WifiTransferServer::_lanAddress() {
    const NetworkAddresses::Listing listing = NetworkAddresses::list();
    if (!listing) {
        return std::nullopt;
    }
    for (const NetworkAddresses::Interface& interface : *listing) {
        if (!UpnpFormat::isLocalInterface(interface.name)) {
            continue;
        }
        // IPv4 only: the listener is IPv4, and an IPv6 address would have to be bracketed.
        for (const QNetworkAddressEntry& entry : interface.addresses) {
            const QHostAddress ip = entry.ip();
            // An interface with no such address does not end the search; the next one is tried.
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback()) {
                return ip.toString();
            }
        }
    }
    return std::nullopt;
}

QString WifiTransferServer::newToken() {
    QString token;
    token.reserve(kTokenLength);
    // sizeof counts the closing NUL too: 32 - 1 = 31, and bounded(31) gives an index from 0 to 30.
    const int count = int(sizeof kTokenCharacters) - 1;
    for (int i = 0; i < kTokenLength; ++i) {
        token.append(QLatin1Char(kTokenCharacters[QRandomGenerator::system()->bounded(count)]));
    }
    return token;
}
