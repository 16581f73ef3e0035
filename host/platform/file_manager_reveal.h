#pragma once

// Shows a file selected in the user's file manager (org.freedesktop.FileManager1.ShowItems on
// the session bus), else opens its folder, and tells the caller whether either worked.
//
// Lives on the UI thread, which never touches the disk for it: what is at the path is looked up
// on a short-lived thread of its own (a hung network mount blocks only that thread, which is left
// behind), and the answer comes back to the UI thread, where the bus call is made without
// waiting. The lookup threads share only a small state with this object and stop posting once it
// is gone.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class FileManagerReveal : public QObject {
    Q_OBJECT
public:
    // Answers whether the folder opened.
    using FolderOpener = std::function<bool(const QUrl& folder)>;
    // Told on the UI thread whether the file or its folder now shows.
    using Done = std::function<void(bool shown)>;

    // What a reveal shows: the file, and the folder to open instead when no file manager takes
    // it (empty when the folder is not there).
    struct Target {
        QString item;
        QString folder;
    };
    // Looks at the disk for a path; none when nothing is to be shown. Runs on a lookup thread.
    using Locator = std::function<std::optional<Target>(const QString& path)>;

    // Asks on the session bus, connected at the first reveal; the fallback is the desktop's URL
    // handler.
    explicit FileManagerReveal(QObject* parent = nullptr);
    // bus: where the file manager is asked; openFolder: the fallback; locate: the disk lookup
    // (locate() by default).
    FileManagerReveal(QDBusConnection bus, FolderOpener openFolder, QObject* parent = nullptr,
                      Locator locate = {});
    ~FileManagerReveal() override;

    // Returns at once; `done` hears false for an empty or relative path or one where nothing
    // exists, and when neither the file manager nor the folder fallback took it. It is never
    // called when this object goes first (nor while the lookup hangs on a stuck mount).
    void reveal(const QString& path, Done done = {});

    // The disk lookup: none for an empty or relative path or one where nothing (not even a
    // dangling link) exists; otherwise the cleaned path and its folder, when that is a folder.
    static std::optional<Target> locate(const QString& path);

private:
    struct Shared;

    void show(const Target& target, const Done& done);
    bool openFolder(const Target& target);

    std::optional<QDBusConnection> bus_;
    FolderOpener openFolder_;
    Locator locate_;
    std::shared_ptr<Shared> shared_;
};
