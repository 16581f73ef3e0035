/*
 * Saves bytes under the first free name in a folder. write() gets a temporary file from
 * temporaryIn(), fills it and hands it to place(), which either renames it or removes it. The
 * steps share no state except the file on disk, so place() also serves a caller that filled its
 * own file.
 */
#include "app/platform/new_file_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>

namespace {

// Names tried before giving up (a folder with that many copies of one name).
constexpr int kMaxCopies = 9999;

QString candidate(const QString& folder, const QString& base, const QString& extension, int copy) {
    // Base "song" with ".mp3" gives "song.mp3" for copy 1 and "song (2).mp3" for copy 2.
    const QString name = copy == 1 ? base + extension
                                   : QStringLiteral("%1 (%2)%3").arg(base).arg(copy).arg(extension);
    return QDir(folder).filePath(name);
}

} // namespace

std::optional<QString> NewFileWriter::temporaryIn(const QString& folder, const QString& extension) {
    if (!QDir().mkpath(folder)) {
        return std::nullopt;
    }
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral(".vexalune-XXXXXX") + extension));
    // With auto-removal on, the file would be deleted when this local object goes, before the
    // caller could fill it.
    file.setAutoRemove(false);
    if (!file.open()) {
        return std::nullopt;
    }
    return file.fileName();
}

std::optional<QString> NewFileWriter::place(const QString& finished, const QString& folder,
                                            const QString& base, const QString& extension) {
    const QByteArray from = QFile::encodeName(finished);
    for (int copy = 1; copy <= kMaxCopies; ++copy) {
        const QString target = candidate(folder, base, extension, copy);
        const QByteArray to = QFile::encodeName(target);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) ==
            0) {
            return target;
        }
        // Only a taken name is worth trying the next number; other errors end the search and the
        // finished file is removed.
        if (errno != EEXIST) {
            break;
        }
    }
    QFile::remove(finished);
    return std::nullopt;
}

std::optional<QString> NewFileWriter::write(const QString& folder, const QString& base,
                                            const QString& extension, const QByteArray& bytes) {
    const std::optional<QString> temporary = temporaryIn(folder, extension);
    if (!temporary) {
        return std::nullopt;
    }
    QFile file(*temporary);
    // Flushing brings out a buffered write's error while the file still has its temporary name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        QFile::remove(*temporary);
        return std::nullopt;
    }
    file.close();
    return place(*temporary, folder, base, extension);
}
