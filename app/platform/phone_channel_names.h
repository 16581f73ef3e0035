#pragma once

// Names of the phone platform's channels and methods that the application asks, with their
// argument keys. Nothing answers them on this build: each caller falls back to its neutral value.

#include "engine/files_channel_names.h"

#include <QString>

namespace phone_channels {

inline const QString device = QStringLiteral("vexalune/device");
// No arguments; answers the device's accent colour as a 32-bit ARGB integer, or null.
inline const QString accentColorMethod = QStringLiteral("accentColor");
// No arguments; the platform's SDK level as an integer.
inline const QString sdkIntMethod = QStringLiteral("sdkInt");
// No arguments; whether the application holds the media-management right.
inline const QString canManageMediaMethod = QStringLiteral("canManageMedia");
// No arguments; asks for the media-management right, answers whether it is held.
inline const QString requestManageMediaMethod = QStringLiteral("requestManageMedia");
// {"title", "artist", "playing", "art", "artChanged"}: the home-screen music tile.
inline const QString updateMusicWidgetMethod = QStringLiteral("updateMusicWidget");
// No arguments; the root of the device's shared storage, as a text.
inline const QString storageRootMethod = QStringLiteral("storageRoot");

inline const QString files = QStringLiteral("vexalune/files");
// {"path"}; asks the media library to index the file (the answer is not used).
inline const QString scanFileMethod = QStringLiteral("scanFile");
// No arguments; a map of media id to size in bytes.
inline const QString mediaSizesMethod = QStringLiteral("mediaSizes");
// No arguments; a map of song id to a row of 13 texts.
inline const QString audioInfoMethod = QStringLiteral("audioInfo");
// {"ids"}; the list of the ids deleted.
inline const QString deleteSongsMethod = QStringLiteral("deleteSongs");
// {"ids": [id], "source"}; replaces the song file by the file at source, answers a boolean.
inline const QString writeSongMethod = QStringLiteral("writeSong");
// {"ids"}; the list of the ids the user allowed to be written.
inline const QString requestSongWriteMethod = QStringLiteral("requestSongWrite");
// No arguments; a list of maps {"id", "name", "size", "expires"}.
inline const QString trashedVideosMethod = QStringLiteral("trashedVideos");
// {"ids", "trashed"}; the list of the ids moved into (true) or out of (false) the trash.
inline const QString setTrashedMethod = QStringLiteral("setTrashed");
// {"ids"}; the list of the ids deleted for good.
inline const QString deleteForeverMethod = QStringLiteral("deleteForever");
// {"url", "name", "headers", "audio"}; whether the download was started.
inline const QString downloadMethod = QStringLiteral("download");
// {"relativePath"}; creates the folder under the shared storage.
inline const QString createFolderMethod = QStringLiteral("createFolder");
// {"ids", "relativePath"}; how many videos were copied there, as an integer.
inline const QString copyVideosMethod = QStringLiteral("copyVideos");
// {"ids", "relativePath"}; the list of the ids moved there.
inline const QString moveVideosMethod = QStringLiteral("moveVideos");
// {"ids": [id], "name"}; a list, not empty when the video got the new file name.
inline const QString renameVideoMethod = QStringLiteral("renameVideo");
// No arguments; the path of the file the user picked, as a text.
inline const QString pickFileMethod = QStringLiteral("pickFile");

// What the desktop host adds to the files channel (engine/files_channel_names.h): whether it
// answers the file operations, the cancel of a running copy or move and its progress, and the
// arguments and answers that the phone's channel has not.
inline const QString& fileOperationsMethod = engine::files_channel::kFileOperations;
inline const QString& cancelTransferMethod = engine::files_channel::kCancelTransfer;
inline const QString& transferProgressMethod = engine::files_channel::kTransferProgress;
inline const QString& foldersKey = engine::files_channel::kFolders;
inline const QString& extensionsKey = engine::files_channel::kExtensions;
inline const QString& deletedKey = engine::files_channel::kDeleted;
inline const QString& doneKey = engine::files_channel::kDone;
inline const QString& totalKey = engine::files_channel::kTotal;

inline const QString frames = QStringLiteral("vexalune/frames");
// {"id", "size"}; the song's album art as image bytes.
inline const QString albumArtMethod = QStringLiteral("albumArt");
// {"path"}; the song's spectrum bytes (see AudioSpectrum).
inline const QString audioSpectrumMethod = QStringLiteral("audioSpectrum");

// Argument keys.
inline const QString idKey = QStringLiteral("id");
inline const QString idsKey = QStringLiteral("ids");
inline const QString sizeKey = QStringLiteral("size");
inline const QString pathKey = QStringLiteral("path");
inline const QString sourceKey = QStringLiteral("source");
inline const QString trashedKey = QStringLiteral("trashed");
inline const QString urlKey = QStringLiteral("url");
inline const QString nameKey = QStringLiteral("name");
inline const QString headersKey = QStringLiteral("headers");
inline const QString audioKey = QStringLiteral("audio");
inline const QString expiresKey = QStringLiteral("expires");
inline const QString titleKey = QStringLiteral("title");
inline const QString artistKey = QStringLiteral("artist");
inline const QString playingKey = QStringLiteral("playing");
inline const QString artKey = QStringLiteral("art");
inline const QString artChangedKey = QStringLiteral("artChanged");
inline const QString relativePathKey = QStringLiteral("relativePath");

// Seek-preview frames of a local video (the channel "frames" above).
// Arguments {"path": text, "positionMs": integer, "width": integer}; answers the encoded picture
// as bytes.
inline const QString frameAtMethod = QStringLiteral("frameAt");
inline const QString framePathArgument = QStringLiteral("path");
inline const QString framePositionArgument = QStringLiteral("positionMs");
inline const QString frameWidthArgument = QStringLiteral("width");
// No arguments: the frame source may be freed.
inline const QString frameReleaseMethod = QStringLiteral("release");

// Picture-in-picture: the window shrinks to a floating picture. Answered on the desktop by the
// host; the mode changes come back as one-way "mode" calls with a bool on "vexalune/pip_events".
inline const QString pip = QStringLiteral("vexalune/pip");
inline const QString pipEvents = QStringLiteral("vexalune/pip_events");
inline const QString pipIsSupportedMethod = QStringLiteral("isSupported");
// {"width": integer, "height": integer}; answers a bool.
inline const QString pipEnterMethod = QStringLiteral("enter");
// The desktop's restore control: the whole window back where it was.
inline const QString pipLeaveMethod = QStringLiteral("leave");
// A bool.
inline const QString pipAutoEnterMethod = QStringLiteral("setAutoEnterOnLeave");
// {"width": integer, "height": integer}.
inline const QString pipAspectMethod = QStringLiteral("setAspectRatio");
inline const QString pipWidthArgument = QStringLiteral("width");
inline const QString pipHeightArgument = QStringLiteral("height");
// The event of pipEvents: a bool, true when the floating window was entered.
inline const QString pipModeEvent = QStringLiteral("mode");

} // namespace phone_channels
