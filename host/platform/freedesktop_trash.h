#pragma once

// Moves files into the user's freedesktop trash, where the file manager can restore them, and
// tells which are really gone. Never deletes: a file that cannot be trashed stays where it is. Safe
// on any thread (the recycle worker uses it).
//
// Qt 6.4's QFile::moveToTrash "succeeds" into a folder "files" under the current directory when
// the user's data folder does not exist, so the data folder is created first and every result
// is checked to lie inside a Trash folder; a misplaced file is moved back. Its record's original
// path is written unencoded, so the record is mended after each move (TrashInfoRecord).

#include <QString>
#include <QStringList>

#include <functional>

class FreedesktopTrash {
public:
    struct Move {
        bool moved = false;
        QString pathInTrash;
    };
    // Moves one file into a trash; the default is QFile::moveToTrash.
    using Mover = std::function<Move(const QString& path)>;

    explicit FreedesktopTrash(Mover mover = {});

    // Trashes the files; answers the paths, in order and as given, whose files no longer exist
    // afterwards (a path that did not exist before counts as gone).
    QStringList recycle(const QStringList& paths) const;

    // True when the path names an entry of a freedesktop trash: ".../Trash/files/<name>",
    // "<top>/.Trash-<uid>/files/<name>" or "<top>/.Trash/<uid>/files/<name>".
    static bool isTrashLocation(const QString& pathInTrash);

    // True when nothing is at the path any more (a dangling symbolic link is still something).
    static bool isGone(const QString& path);

private:
    static Move qtMoveToTrash(const QString& path);

    Mover mover_;
};
