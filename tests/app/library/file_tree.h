#pragma once

// Small helpers that build folder trees for the desktop scan's tests.

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media_test {

// Writes a file (and its folders) with the given content; returns its path.
inline QString makeFile(const QString& path, const QByteArray& content = QByteArray("x")) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
    }
    return path;
}

inline void makeDir(const QString& path) {
    if (!QDir().mkpath(path)) {
        ADD_FAILURE() << "cannot make " << path.toStdString();
    }
}

inline void makeLink(const QString& target, const QString& link) {
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) !=
        0) {
        ADD_FAILURE() << "cannot link " << link.toStdString();
    }
}

// Sets the modification time exactly (seconds and nanoseconds since the epoch).
inline void setModified(const QString& path, qint64 seconds, long nanoseconds) {
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    if (utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0) {
        ADD_FAILURE() << "cannot set the time of " << path.toStdString();
    }
}

} // namespace media_test
