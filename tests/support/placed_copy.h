#pragma once

// A copy of a fixture file placed where a test's library expects it, with the modification time
// the test orders by. Test thread.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace testing_support {

// Copies the original to the path (its folders made) and sets its modification time; the path.
inline QString placeCopy(const QString& original, const QString& path, qint64 modifiedSeconds) {
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(QFile::copy(original, path)) << qPrintable(path);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    EXPECT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(modifiedSeconds),
                                 QFile::FileModificationTime));
    return path;
}

} // namespace testing_support
