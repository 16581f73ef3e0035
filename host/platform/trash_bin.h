#pragma once

// What is in the user's freedesktop trash and the way back out of it: lists the trashed files
// from their ".trashinfo" records (the home trash, and the trash folders at the top of the
// mounted volumes that hold the given folders), restores them to their original paths, deletes
// them for good. A trashed file is named by its path inside the trash
// ("<trash>/files/<name>"); only paths of that form with a readable record are touched, so no
// other file can be restored over or deleted through this.
//
// Stateless; safe on any thread (the recycle worker runs it).

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class TrashBin {
public:
    struct Entry {
        QString pathInTrash;
        QString originalPath;
        qint64 size = 0;
        // When it went into the trash, in seconds since the epoch; none when the record has no
        // readable date.
        std::optional<qint64> deleted;
    };

    // The trash folders to look in for files that came from the folders: the home trash
    // ($XDG_DATA_HOME/Trash) first, then "<top>/.Trash/<uid>" and "<top>/.Trash-<uid>" of each
    // other volume's top folder. Only folders that exist.
    static QStringList trashFolders(const QStringList& folders);

    // The trashed files whose original path lies inside one of the folders and whose
    // extension (lower-cased, after the last ".") is one of the extensions, newest first (those
    // deleted at the same second in the order their trash folder lists them). A large trash is
    // read by several threads at once.
    static QList<Entry> list(const QStringList& folders, const QSet<QString>& extensions);

    // Puts each file back at its original path, recreating the folder when it is gone; never
    // over an existing file. Answers the paths in trash restored.
    static QStringList restore(const QStringList& pathsInTrash);

    // Removes each file and its record; answers the paths in trash that are gone.
    static QStringList deleteForever(const QStringList& pathsInTrash);

    // The original path of a trashed file from its record, or none when it has none or the
    // path is not a trash entry.
    static std::optional<Entry> entryOf(const QString& pathInTrash);
};
