#pragma once

// The names of the files channel ("vexalune/files") as the desktop host answers it: the trash
// of the library's videos and the file operations on them. One definition for both ends (the
// host's DesktopChannelHost, the application's TrashService and FileOpsService) and their tests.
// Video ids on this channel are the videos' full paths; a trashed video's id is its path inside
// the trash.

#include <QString>

namespace engine::files_channel {

inline const QString kChannel = QStringLiteral("vexalune/files");

// {"folders", "extensions"}: a list of maps {"id", "name", "size", "deleted"} of the trashed
// files whose original path lies in one of the folders and ends in one of the extensions.
inline const QString kTrashedVideos = QStringLiteral("trashedVideos");
// {"ids", "trashed"}: the ids moved into (true) or restored out of (false) the trash.
inline const QString kSetTrashed = QStringLiteral("setTrashed");
// {"ids"}: the trashed ids deleted for good.
inline const QString kDeleteForever = QStringLiteral("deleteForever");
// {"relativePath"}: creates the folder (the full path); true when it is there afterwards.
inline const QString kCreateFolder = QStringLiteral("createFolder");
// {"ids", "relativePath"}: how many videos were copied into the folder, as an integer.
inline const QString kCopyVideos = QStringLiteral("copyVideos");
// {"ids", "relativePath"}: the ids moved into the folder.
inline const QString kMoveVideos = QStringLiteral("moveVideos");
// {"ids": [id], "name"}: the list of the ids renamed (empty when refused).
inline const QString kRenameVideo = QStringLiteral("renameVideo");
// {"ids", "folders"}: the list of the ids whose files may be rewritten: regular files this
// program may write, in writable folders inside one of the folders. They replace earlier grants.
inline const QString kRequestSongWrite = QStringLiteral("requestSongWrite");
// {"ids": [id], "source"}: true when the granted song's file now holds the bytes of the file at
// source, put in place at once (the old file or the new one, whatever happens meanwhile).
inline const QString kWriteSong = QStringLiteral("writeSong");
// No arguments: true when this platform answers the file operations above.
inline const QString kFileOperations = QStringLiteral("fileOperations");
// No arguments: stops the copy or move that is running; its partial file is removed.
inline const QString kCancelTransfer = QStringLiteral("cancelTransfer");

// Host to application, one-way, while a copy or move runs: {"done", "total"} in bytes.
inline const QString kTransferProgress = QStringLiteral("transferProgress");

// Argument and answer keys.
inline const QString kIds = QStringLiteral("ids");
inline const QString kTrashed = QStringLiteral("trashed");
inline const QString kFolders = QStringLiteral("folders");
inline const QString kExtensions = QStringLiteral("extensions");
inline const QString kRelativePath = QStringLiteral("relativePath");
inline const QString kName = QStringLiteral("name");
inline const QString kSource = QStringLiteral("source");
inline const QString kId = QStringLiteral("id");
inline const QString kSize = QStringLiteral("size");
// Seconds since the epoch when the file went into the trash.
inline const QString kDeleted = QStringLiteral("deleted");
inline const QString kDone = QStringLiteral("done");
inline const QString kTotal = QStringLiteral("total");

} // namespace engine::files_channel
