#include "host/platform/file_manager_reveal.h"

#include "host/platform/host_log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {
const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kObjectPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kInterface = QStringLiteral("org.freedesktop.FileManager1");
const QString kShowItems = QStringLiteral("ShowItems");
constexpr int kCallTimeoutMs = 5000;
} // namespace

FileManagerReveal::FileManagerReveal(QObject* parent)
    : QObject(parent),
      openFolder_([](const QUrl& folder) { QDesktopServices::openUrl(folder); }) {}

FileManagerReveal::FileManagerReveal(QDBusConnection bus, FolderOpener openFolder, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), openFolder_(std::move(openFolder)) {}

void FileManagerReveal::reveal(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || (!info.exists() && !info.isSymLink())) {
        return;
    }
    if (!bus_) {
        bus_ = QDBusConnection::sessionBus();
    }
    if (!bus_->isConnected()) {
        openParentFolder(path);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kObjectPath, kInterface, kShowItems);
    call << QStringList{QUrl::fromLocalFile(QDir::cleanPath(path)).toString(QUrl::FullyEncoded)}
         << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, path](auto* finished) {
        finished->deleteLater();
        if (finished->isError()) {
            qCDebug(lcHost) << "no file manager answered ShowItems:" << finished->error().name();
            openParentFolder(path);
        }
    });
}

void FileManagerReveal::openParentFolder(const QString& path) {
    const QString folder = QFileInfo(QDir::cleanPath(path)).absolutePath();
    if (QFileInfo(folder).isDir()) {
        openFolder_(QUrl::fromLocalFile(folder));
    }
}
