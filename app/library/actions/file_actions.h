#pragma once

// Moving, copying and renaming videos and creating folders for them: the phone road's file
// operations (FileOpsService) with their questions, sheets and messages. They need platform
// level 29 (Android 10) or newer; below it (always on the desktop, where the level reads 0) each
// says "This needs Android 10 or newer" and does nothing. Free functions; UI thread. `context` is
// the calling screen: messages show only while it is still there.

#include "app/library/actions/folder_destination.h"
#include "app/models/media_asset.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// Picks a destination and moves (or copies) the videos there under a progress note, then tells
// how many arrived; true when at least one did.
QCoro::Task<bool> moveOrCopyVideos(QObject* context, QStringList ids, bool move);

// The destination sheet titled `title`: "New folder..." (which asks for a new folder), then the
// destinations of FileOpsService; the one chosen, or none.
QCoro::Task<std::optional<FolderDestination>> pickDestination(QObject* context, QString title);

// Asks for the new base name (the extension stays) and renames the video; true when it got the
// new name (the recent list follows).
QCoro::Task<bool> renameVideo(QObject* context, MediaAssetPtr video);

// Asks for a folder name and creates "Movies/<name>/"; its relative path, or none.
QCoro::Task<std::optional<QString>> promptNewFolder(QObject* context);
