/*
 * Runs the screen from one coroutine, start(), which asks whether the platform can receive, sets
 * the storage root, makes the server on first use, starts it and then writes the outcome to the
 * fields that view() reads. Starts may overlap: after a wait, a start goes on only if the object
 * is alive and m_run is still its own number. The server's hooks lead to onReceived() and
 * onStopped(), which change the list or the stopped state and emit changed(). The wake lock
 * follows m_address: enabled when one is set, released when it is cleared.
 */
#include "app/network/wifi_transfer_screen_state.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/format_bytes.h"
#include "app/library/library_service.h"
#include "app/library/phone_channel.h"
#include "app/library/scan/desktop_media.h"
#include "app/look/snackbars.h"
#include "app/network/socket_exception.h"
#include "app/platform/phone_channel_names.h"
#include "app/platform/wake_lock.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QVariantMap>

namespace {

// Each state copies this in its constructor, so a later replacement does not reach a state already
// made.
WifiTransferScreenEnvironment& testEnvironment() {
    static WifiTransferScreenEnvironment environment;
    return environment;
}

QCoro::Task<bool> platformSupported() {
    if (DesktopMedia::active()) {
        co_return true; // this desktop serves whenever it has a LAN address
    }
    // Level 29 gives false here and level 30 true.
    co_return WifiTransferScreenState::supportedAtSdkLevel(
        co_await LibraryService::androidSdkInt());
}

QCoro::Task<std::optional<QString>> deviceStorageRoot() {
    const auto answer =
        co_await PhoneChannel::call(phone_channels::device, phone_channels::storageRootMethod);
    // No answer, or one that asString() gives no pointer for, becomes nullopt, and start() then
    // keeps the present root.
    const QString* root = answer ? answer->asString() : nullptr;
    co_return root ? std::optional<QString>(*root) : std::nullopt;
}

void scanOnDevice(const QString& path) {
    engine::EncodableMap arguments;
    arguments.insert(QStringLiteral("path"), path);
    // The map is a parameter, not a capture: a coroutine's parameters live in its frame, while
    // this temporary lambda and its captures are gone once the statement ends.
    async::detach(
        [](engine::EncodableMap map) -> QCoro::Task<void> {
            co_await PhoneChannel::call(phone_channels::files, phone_channels::scanFileMethod,
                                        std::move(map));
        }(std::move(arguments)),
        QStringLiteral("received file scan"));
}

// The environment with every empty member filled by the program's own.
WifiTransferScreenEnvironment completed(WifiTransferScreenEnvironment environment) {
    // Members are filled one by one, so a test may replace a single one. A null wakeLock is left
    // as it is, for the constructor to answer with a lock of its own.
    if (!environment.supported) {
        environment.supported = platformSupported;
    }
    if (!environment.storageRoot) {
        environment.storageRoot = deviceStorageRoot;
    }
    if (!environment.scanFile) {
        environment.scanFile = scanOnDevice;
    }
    if (!environment.makeServer) {
        environment.makeServer = [](WifiTransferServer::DirectoryFor directoryFor,
                                    std::function<void(const QString&)> onReceived,
                                    std::function<void()> onStopped) {
            return std::make_unique<WifiTransferServer>(
                std::move(directoryFor), std::move(onReceived), std::move(onStopped));
        };
    }
    return environment;
}

// Stops a server no screen holds any more, without blocking the UI thread.
QCoro::Task<void> stopAndDrop(std::unique_ptr<WifiTransferServer> server) {
    // The parameter keeps the server alive in this frame until the stop completes; it is destroyed
    // with the frame.
    co_await server->stop();
}

} // namespace

WifiTransferScreenState::WifiTransferScreenState(QObject* parent)
    : QObject(parent), m_environment(completed(testEnvironment())) {
    if (!m_environment.wakeLock) {
        // A lock of its own: the shared one may be held by a cast, which must keep it.
        m_ownLock = std::make_unique<WakeLock>();
    }
    // Comes after the lock is made, because start() begins running inside this call and may use
    // wakeLock().
    async::detach(start(), QStringLiteral("Wi-Fi transfer start"));
}

WifiTransferScreenState::~WifiTransferScreenState() {
    // A loop level above 0 means that an event loop is running on this thread and can resume the
    // detached stop. The move leaves m_server null, so the reset below then does nothing.
    if (m_server && QThread::currentThread()->loopLevel() > 0) {
        // The event loop finishes the stop without waiting here for the server's thread.
        async::detach(stopAndDrop(std::move(m_server)), QStringLiteral("Wi-Fi transfer stop"));
    }
    // Without a running event loop (the program ending) the server's destructor joins its thread.
    m_server.reset();
    // An owned lock gives its inhibition back as it goes.
    if (m_environment.wakeLock) {
        async::detach(m_environment.wakeLock->release(), QStringLiteral("Wi-Fi transfer lock"));
    }
}

void WifiTransferScreenState::setEnvironmentForTesting(WifiTransferScreenEnvironment environment) {
    testEnvironment() = std::move(environment);
}

// One of the two pointers is set from the constructor on, so the dereference needs no check.
WakeLock& WifiTransferScreenState::wakeLock() const {
    return m_environment.wakeLock ? *m_environment.wakeLock : *m_ownLock;
}

// The order decides: an unsupported platform has no address either and would read as "offline" if
// that were tested first, and m_stopped stays true through a restart, when "busy" must show.
QString WifiTransferScreenState::view() const {
    if (m_busy) {
        return QStringLiteral("busy");
    }
    if (!m_supported) {
        return QStringLiteral("unsupported");
    }
    if (m_stopped) {
        return QStringLiteral("stopped");
    }
    if (!m_address) {
        return QStringLiteral("offline");
    }
    return QStringLiteral("running");
}

void WifiTransferScreenState::tryAgain() {
    async::detach(start(), QStringLiteral("Wi-Fi transfer start"));
}

QCoro::Task<void> WifiTransferScreenState::start() {
    // Taken before the first wait, as the object may be destroyed during any of them. The checks
    // below ask the token first, because reading m_run needs a living object.
    const async::AliveToken alive = m_alive.token();
    // If run 1 is still waiting when "Try again" begins run 2, run 1 wakes to find 1 != 2 and
    // leaves the fields to run 2.
    const quint64 run = ++m_run;
    m_busy = true;
    // The exchange clears the address and tells whether there was one, so the lock is released
    // here only if an address was showing.
    if (std::exchange(m_address, std::nullopt)) {
        async::detach(wakeLock().release(), QStringLiteral("Wi-Fi transfer lock"));
    }
    Q_EMIT changed();

    const bool supported = co_await m_environment.supported();
    if (!alive.alive() || run != m_run) {
        co_return;
    }
    std::optional<QString> address;
    if (supported) {
        const std::optional<QString> root = co_await m_environment.storageRoot();
        if (!alive.alive() || run != m_run) {
            co_return;
        }
        if (root && !root->isEmpty()) {
            // Set before the server starts, since publicDirectoryFor reads the root when it
            // chooses a folder.
            WifiTransferServer::setStorageRoot(*root);
        }
        // A later start reuses the same server, whose own start() ends the previous run first.
        if (!m_server) {
            m_server = m_environment.makeServer(
                &WifiTransferServer::publicDirectoryFor,
                [this, alive, scan = m_environment.scanFile](const QString& file) {
                    // Outside the alive check and through a copied function: a server still
                    // stopping after the screen has gone can report a file, which is then indexed
                    // though no list shows it.
                    scan(file);
                    if (alive.alive()) {
                        onReceived(file);
                    }
                },
                [this, alive] {
                    if (alive.alive()) {
                        onStopped();
                    }
                });
        }
        try {
            // No LAN address gives nullopt and a failed start throws; both leave the address
            // empty, which view() shows as "offline".
            address = co_await m_server->start();
        } catch (const SocketException& error) {
            // No listener: shown as not connected, to be tried again.
            qWarning("The Wi-Fi upload server did not start: %s", error.what());
        }
    }
    if (!alive.alive() || run != m_run) {
        co_return;
    }
    if (address) {
        async::detach(wakeLock().enable(), QStringLiteral("Wi-Fi transfer lock"));
    }
    // The fields change together with no wait between them, so changed() announces one consistent
    // outcome.
    m_supported = supported;
    m_address = address;
    m_busy = false;
    m_stopped = false;
    Q_EMIT changed();
}

void WifiTransferScreenState::onReceived(const QString& file) {
    const QFileInfo info(file);
    // The size is read from disk once, now; the row keeps it as text.
    m_received.prepend(QVariantMap{{QStringLiteral("name"), info.fileName()},
                                   {QStringLiteral("size"), formatBytes(info.size())},
                                   {QStringLiteral("path"), file}});
    Q_EMIT changed();
}

void WifiTransferScreenState::onStopped() {
    async::detach(wakeLock().release(), QStringLiteral("Wi-Fi transfer lock"));
    // Clearing the address also keeps the next start() from releasing the lock again. The server
    // object stays, ready for that start.
    m_address.reset();
    m_stopped = true;
    Q_EMIT changed();
}

void WifiTransferScreenState::copyLink() {
    if (!m_address) {
        return;
    }
    QGuiApplication::clipboard()->setText(*m_address);
    Snackbars::instance().show(AppStrings::of(this).wifiTransferLinkCopied());
}
