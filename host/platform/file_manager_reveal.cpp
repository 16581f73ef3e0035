/*
 * Carries a reveal through two stages: a detached thread runs the locator, then a queued call
 * takes the result to the owner's thread, where show() asks the file manager over D-Bus and falls
 * back to openFolder(). The threads can outlive the object, so they reach it only through the
 * reference-counted Shared, whose owner pointer the destructor clears under the mutex. The
 * callback travels along by copy and is called at most once.
 */
#include "host/platform/file_manager_reveal.h"

#include "host/platform/host_log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include <mutex>
#include <system_error>
#include <thread>

namespace {
const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kObjectPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kInterface = QStringLiteral("org.freedesktop.FileManager1");
const QString kShowItems = QStringLiteral("ShowItems");
constexpr int kCallTimeoutMs = 5000;
} // namespace

// What the lookup threads share with the object: they post an answer only while it exists.
struct FileManagerReveal::Shared {
    std::mutex mutex;
    FileManagerReveal* owner = nullptr; // guarded by mutex
};

FileManagerReveal::FileManagerReveal(QObject* parent)
    : QObject(parent),
      openFolder_([](const QUrl& folder) { return QDesktopServices::openUrl(folder); }),
      locate_(&FileManagerReveal::locate), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
}

FileManagerReveal::FileManagerReveal(QDBusConnection bus, FolderOpener openFolder, QObject* parent,
                                     Locator locate)
    : QObject(parent), bus_(std::move(bus)), openFolder_(std::move(openFolder)),
      locate_(locate ? std::move(locate) : Locator(&FileManagerReveal::locate)),
      shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
}

FileManagerReveal::~FileManagerReveal() {
    // Waits for a lookup thread that is just posting; later ones find no owner. The disk lookup
    // runs outside this lock, so a hung mount cannot block the destructor.
    const std::lock_guard lock(shared_->mutex);
    shared_->owner = nullptr;
}

std::optional<FileManagerReveal::Target> FileManagerReveal::locate(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        return std::nullopt;
    }
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, which is still an item to show.
    if (!info.exists() && !info.isSymLink()) {
        return std::nullopt;
    }
    Target target;
    // Cleaning also drops a trailing slash, so "/music/albums/" gives the item "/music/albums" and
    // the folder "/music", not the item itself.
    target.item = QDir::cleanPath(path);
    const QString folder = QFileInfo(target.item).absolutePath();
    if (QFileInfo(folder).isDir()) {
        target.folder = folder;
    }
    return target;
}

void FileManagerReveal::reveal(const QString& path, Done done) {
    if (!done) {
        done = [](bool) {};
    }
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        // Here, and when no thread can be started, the answer comes before reveal() returns;
        // otherwise it comes later from the event loop.
        done(false);
        return;
    }
    try {
        // Captures copies and never `this`, which may be gone by the time the lookup ends.
        std::thread([shared = shared_, locate = locate_, path, done] {
            const std::optional<Target> target = locate(path);
            // Held until the call is posted, so the owner cannot be destroyed between the check
            // and invokeMethod().
            const std::lock_guard lock(shared->mutex);
            if (FileManagerReveal* owner = shared->owner) {
                // Bound to the owner: dropped unrun if it goes before the event loop gets here.
                QMetaObject::invokeMethod(
                    owner,
                    [owner, target, done] {
                        if (target) {
                            owner->show(*target, done);
                        } else {
                            done(false);
                        }
                    },
                    Qt::QueuedConnection);
            }
        }).detach();
    } catch (const std::system_error& error) {
        qCWarning(lcHost) << "cannot look up the file to show:" << error.what();
        done(false);
    }
}

void FileManagerReveal::show(const Target& target, const Done& done) {
    if (!bus_) {
        bus_ = QDBusConnection::sessionBus();
    }
    if (!bus_->isConnected()) {
        done(openFolder(target));
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kObjectPath, kInterface, kShowItems);
    call << QStringList{QUrl::fromLocalFile(target.item).toString(QUrl::FullyEncoded)} << QString();
    // As a child of this object the watcher goes with it, and a reply still pending then is
    // dropped.
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call, kCallTimeoutMs), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [this, target, done](auto* finished) {
            finished->deleteLater();
            if (!finished->isError()) {
                done(true);
                return;
            }
            qCDebug(lcHost) << "no file manager answered ShowItems:" << finished->error().name();
            // Reached on any error reply, including no such service on the bus and no answer
            // within the 5 s timeout.
            done(openFolder(target));
        });
}

bool FileManagerReveal::openFolder(const Target& target) {
    if (target.folder.isEmpty()) {
        return false;
    }
    const bool opened = openFolder_(QUrl::fromLocalFile(target.folder));
    if (!opened) {
        qCInfo(lcHost) << "could not open the folder of the file to show";
    }
    return opened;
}
