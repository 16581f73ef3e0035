#pragma once

// The ".trashinfo" record beside a file in a freedesktop trash. Qt 6.4's QFile::moveToTrash
// writes the original path as it stands, while readers of the trash (gio, the file managers)
// take it as an escaped URL path: a name with "%", "#" or a space then loses its way back, or
// the whole record reads as broken. This mends the record Qt wrote. Safe on any thread.

#include <QByteArray>
#include <QString>

class TrashInfoRecord {
public:
    // The original path as the record's "Path=" holds it: the file name's bytes,
    // percent-encoded except for "/" and the unreserved characters.
    static QByteArray encodePath(const QByteArray& path);

    // Where the record of a trashed file is: "<trash>/files/<name>" has
    // "<trash>/info/<name>.trashinfo".
    static QString recordPathOf(const QString& pathInTrash);

    // Rewrites the record of `pathInTrash` so its Path is encoded. Only a Path that is the
    // original path left unencoded (absolute, or relative to the top folder of a trash on
    // another disk) is touched; an already encoded one stays. False when the record cannot be
    // read or written.
    static bool encodeWrittenPath(const QString& pathInTrash, const QString& originalPath);
};
