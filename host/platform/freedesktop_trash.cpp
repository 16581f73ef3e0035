/*
 * Recycling runs in two passes: the first sends each existing path through the mover and takes
 * back what landed outside a trash, the second asks the disk which paths are gone. The answer thus
 * rests on the file system, not on what the mover reported. The default mover goes through Qt and
 * then has the trash record rewritten.
 */
#include "host/platform/freedesktop_trash.h"

#include "host/platform/host_log.h"
#include "host/platform/trash_info_record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

FreedesktopTrash::FreedesktopTrash(Mover mover)
    : mover_(mover ? std::move(mover) : Mover(&FreedesktopTrash::qtMoveToTrash)) {}

bool FreedesktopTrash::isGone(const QString& path) {
    const QFileInfo info(path);
    // exists() follows a link and is false for a dangling one, so the link itself is asked about
    // too.
    return !info.exists() && !info.isSymLink();
}

bool FreedesktopTrash::isTrashLocation(const QString& pathInTrash) {
    if (!QDir::isAbsolutePath(pathInTrash)) {
        return false;
    }
    // "/home/a/Trash/files/x" gives home, a, Trash, files, x: "files" is second from the end, the
    // trash folder third.
    const QStringList parts = QDir::cleanPath(pathInTrash).split(u'/', Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts.at(parts.size() - 2) != u"files") {
        return false;
    }
    const QString& trash = parts.at(parts.size() - 3);
    if (trash == u"Trash" || trash.startsWith(u".Trash-")) {
        return true;
    }
    // "<top>/.Trash/<uid>/files/<name>"
    return parts.size() >= 4 && parts.at(parts.size() - 4) == u".Trash";
}

FreedesktopTrash::Move FreedesktopTrash::qtMoveToTrash(const QString& path) {
    // The home trash lives in the data folder; without it Qt 6.4 misplaces the file.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile file(path);
    Move move;
    move.moved = file.moveToTrash();
    // After a successful move Qt has set the file's name to its new place; after a failed one it
    // is still the old path.
    move.pathInTrash = file.fileName();
    if (move.moved && isTrashLocation(move.pathInTrash) &&
        !TrashInfoRecord::encodeWrittenPath(move.pathInTrash, path)) {
        qCWarning(lcHost) << "the trash record of a file could not be mended:" << move.pathInTrash;
    }
    return move;
}

QStringList FreedesktopTrash::recycle(const QStringList& paths) const {
    for (const QString& path : paths) {
        if (isGone(path)) {
            continue;
        }
        const Move move = mover_(path);
        if (!move.moved || isTrashLocation(move.pathInTrash)) {
            continue;
        }
        // Moved, but not into a trash: put it back rather than lose it.
        const QString misplaced = QFileInfo(move.pathInTrash).absoluteFilePath();
        // Moves back only while the old path is free.
        if (isGone(path) && QFile::rename(misplaced, path)) {
            qCWarning(lcHost) << "the trash was not usable; file left in place:" << path;
        } else {
            qCCritical(lcHost) << "the trash put a file outside any trash folder:" << misplaced;
        }
    }
    QStringList gone;
    // A path given twice is answered twice.
    for (const QString& path : paths) {
        if (isGone(path)) {
            gone.append(path);
        }
    }
    return gone;
}
