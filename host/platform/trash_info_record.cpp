#include "host/platform/trash_info_record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QByteArray kPathKey = QByteArrayLiteral("\nPath=");
const QByteArray kDateKey = QByteArrayLiteral("\nDeletionDate=");
// A record is a few lines; anything bigger is not one Qt just wrote.
constexpr qint64 kMaxRecordBytes = 64 * 1024;

} // namespace

QByteArray TrashInfoRecord::encodePath(const QByteArray& path) {
    return path.toPercentEncoding(QByteArrayLiteral("/"));
}

QString TrashInfoRecord::recordPathOf(const QString& pathInTrash) {
    const QFileInfo trashed(pathInTrash);
    return QDir::cleanPath(trashed.absolutePath() + QStringLiteral("/../info/") +
                           trashed.fileName() + QStringLiteral(".trashinfo"));
}

bool TrashInfoRecord::encodeWrittenPath(const QString& pathInTrash, const QString& originalPath) {
    const QString recordPath = recordPathOf(pathInTrash);
    QFile reading(recordPath);
    if (!reading.open(QIODevice::ReadOnly) || reading.size() > kMaxRecordBytes) {
        return false;
    }
    const QByteArray record = reading.readAll();
    reading.close();

    // The path runs to the last DeletionDate line, so even a name with a line break in it is
    // taken whole.
    const qsizetype pathAt = record.indexOf(kPathKey);
    const qsizetype dateAt = record.lastIndexOf(kDateKey);
    if (pathAt < 0 || dateAt < pathAt + kPathKey.size()) {
        return false;
    }
    const qsizetype valueAt = pathAt + kPathKey.size();
    const QByteArray written = record.mid(valueAt, dateAt - valueAt);
    const QByteArray encoded = encodePath(written);
    if (encoded == written) {
        return true;
    }
    const QByteArray original = QFile::encodeName(QFileInfo(originalPath).absoluteFilePath());
    const bool unencoded =
        written == original || (!written.startsWith('/') && original.endsWith('/' + written));
    if (!unencoded) {
        return true;
    }

    // Replaced whole through a temporary beside it, so a reader never sees half a record.
    QSaveFile writing(recordPath);
    if (!writing.open(QIODevice::WriteOnly)) {
        return false;
    }
    writing.write(record.left(valueAt) + encoded + record.mid(dateAt));
    return writing.commit();
}
