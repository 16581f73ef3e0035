#pragma once

// Shows a file selected in the user's file manager (org.freedesktop.FileManager1.ShowItems on
// the session bus), else opens its folder. Lives on the UI thread; the bus call is asynchronous, so
// nothing here blocks.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class FileManagerReveal : public QObject {
    Q_OBJECT
public:
    using FolderOpener = std::function<void(const QUrl& folder)>;

    // Asks on the session bus, connected at the first reveal; the fallback is the desktop's URL
    // handler.
    explicit FileManagerReveal(QObject* parent = nullptr);
    // bus: where the file manager is asked; openFolder: the fallback.
    FileManagerReveal(QDBusConnection bus, FolderOpener openFolder, QObject* parent = nullptr);

    // Does nothing for an empty or relative path or one where nothing exists.
    void reveal(const QString& path);

private:
    void openParentFolder(const QString& path);

    std::optional<QDBusConnection> bus_;
    FolderOpener openFolder_;
};
