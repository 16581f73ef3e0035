#pragma once

// Folders for the tests of the trash and the file operations: a temporary home with its own
// freedesktop trash (XDG_DATA_HOME, Qt's test paths off), and, inside the mount namespace of
// in_mount_namespace.sh, a folder on a second filesystem and one on a full one.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class FileTestFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("share"))));
        QStandardPaths::setTestModeEnabled(false);
        media = home.filePath(QStringLiteral("Videos"));
        ASSERT_TRUE(QDir().mkpath(media));
    }
    void TearDown() override {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("XDG_DATA_HOME", previousDataHome);
        for (const QString& folder : madeElsewhere) {
            QDir(folder).removeRecursively();
        }
    }

    // A fresh folder on the named filesystem of the namespace, or empty (the test skips).
    QString folderOn(const char* variable) {
        const QByteArray top = qgetenv(variable);
        if (top.isEmpty()) {
            return {};
        }
        const QString folder =
            QFile::decodeName(top) + QStringLiteral("/t") + QString::number(madeElsewhere.size());
        EXPECT_TRUE(QDir().mkpath(folder));
        madeElsewhere.append(folder);
        return folder;
    }

    static QString writeFile(const QString& path, qint64 size, char seed = 'a') {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        QByteArray block(64 * 1024, '\0');
        for (qsizetype i = 0; i < block.size(); ++i) {
            block[i] = char(seed + (i * 131) % 251);
        }
        for (qint64 left = size; left > 0; left -= block.size()) {
            file.write(block.constData(), std::min<qint64>(left, block.size()));
        }
        return path;
    }

    static QByteArray sha256(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        return hash.result().toHex();
    }

    QTemporaryDir home;
    QString media;
    QByteArray previousDataHome;
    QStringList madeElsewhere;
};

#define SKIP_WITHOUT(folder)                                                                       \
    if ((folder).isEmpty()) {                                                                      \
        GTEST_SKIP() << "no second filesystem: run through tests/host/in_mount_namespace.sh";      \
    }
