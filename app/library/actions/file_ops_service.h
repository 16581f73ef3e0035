#pragma once

// The file operations of the phone road: creating a folder for videos, copying, moving and
// renaming videos, and the folders that may receive videos; besides, the checks of names the
// user types, the relative folder path of each library folder and the one-file picker that
// every subsystem uses. No state; static; UI thread.
//
// The operations are calls on the channel "vexalune/files". Nothing answers it on this build:
// each call fails, is caught here and gives the neutral value documented below; none throws.
// The desktop never reaches createFolder, copyVideos, moveVideos or renameVideo (the video
// actions stop before them); pickFile opens the desktop's file dialog there.

#include "app/library/actions/folder_destination.h"
#include "app/models/media_folder.h"

#include "app/platform/pickers.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppStrings;

class FileOpsService {
public:
    FileOpsService() = delete;

    static constexpr int kMaxFolderNameLength = 50;
    static constexpr int kMaxFileNameLength = 120;

    // Records "Movies/" + name + "/" among the created folders, then asks the channel to create
    // it; the path is answered (and stays recorded) whether or not the channel did, so the folder
    // is offered and listed all the same.
    static QCoro::Task<QString> createFolder(QString name);
    // How many of the videos were copied to the relative path; 0 on failure.
    static QCoro::Task<int> copyVideos(QStringList ids, QString relativePath);
    // The ids of the videos moved to the relative path; empty on failure.
    static QCoro::Task<QStringList> moveVideos(QStringList ids, QString relativePath);
    // Whether the video got the new file name; false on failure.
    static QCoro::Task<bool> renameVideo(QString id, QString newName);
    // The path of one file the user picked, or none. Desktop: the file dialog, opened with the
    // options (the phone's picker takes none).
    static QCoro::Task<std::optional<QString>> pickFile(FilePickerOptions options = {});

    // The library folders whose relative path lies under Movies/, DCIM/ or Pictures/ (hidden
    // ones and those without a path left out; one per path ignoring case, the later folder
    // kept) and the created folders of other paths, sorted by lower-cased name.
    static QCoro::Task<QList<FolderDestination>> destinations();
    // Folder id to the relative path of its first video, normalized; folders without a first
    // video, without a path or whose lookup fails are left out. The folders are asked together.
    static QCoro::Task<QHash<QString, QString>> folderPaths(QList<MediaFolderPtr> folders);

    // The first message that applies to the (trimmed) name, or none: empty, longer than 50
    // UTF-16 units, a leading "." or one of \ / : * ? " < > |.
    static std::optional<QString> validateFolderName(const QString& name, const AppStrings& texts);
    // The same checks with a limit of 120.
    static std::optional<QString> validateFileName(const QString& name, const AppStrings& texts);

    // The last non-empty segment between slashes; the whole path when there is none.
    static QString nameOf(const QString& relativePath);
    // The path with a "/" appended unless it ends with one.
    static QString normalize(const QString& relativePath);
    // Its lower-case form starts with "movies/", "dcim/" or "pictures/".
    static bool isAllowedDestination(const QString& relativePath);
};
