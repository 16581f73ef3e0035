/*
 * Runs FileTransfer's name and path checks and its copy, move, rename and folder operations
 * against real files. The disk tests write a source of known size, call an operation, then compare
 * the returned Outcome with what is left on disk through hashes, sizes, inodes or folder listings.
 * Refused, failed and cancelled calls matter as much as successful ones, because the source has to
 * survive them and the target folder must not gain a stray entry. Tests that need another
 * filesystem ask folderOn for a folder there; two skip without it, and the cancellation test falls
 * back to the home folder with different expectations.
 */
#include "host/platform/file_transfer.h"

#include "support/file_test_folders.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

using Outcome = FileTransfer::Outcome;

class FileTransferTest : public FileTestFolders {
protected:
    // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot
    // also breaks the comparisons.
    static QStringList entries(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    static ino_t inode(const QString& path) {
        // Zeroed first, so a path that stat cannot read gives 0 instead of stack garbage.
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_ino;
    }
};

TEST(FileTransferNames, PlainNamesAndPathsStayWhereTheySay) {
    const struct {
        const char* name;
        bool plain;
    } names[] = {{"clip.mp4", true}, {"a b", true}, {".hidden", true}, {"", false},
                 {".", false},       {"..", false}, {"a/b", false},    {"/", false}};
    for (const auto& c : names) {
        EXPECT_EQ(FileTransfer::isPlainName(QString::fromUtf8(c.name)), c.plain) << c.name;
    }
    // A NUL inside the name needs its own check, since a const char* in the table would end at it.
    EXPECT_FALSE(FileTransfer::isPlainName(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
    // A trailing slash and the root itself are accepted, while relative paths, dot components,
    // doubled slashes and the empty path are not.
    const struct {
        const char* path;
        bool plain;
    } paths[] = {{"/home/u/Videos", true},
                 {"/home/u/Videos/", true},
                 {"/", true},
                 {"home/u", false},
                 {"/home/u/../etc", false},
                 {"/home/./u", false},
                 {"/home//u", false},
                 {"", false}};
    for (const auto& c : paths) {
        EXPECT_EQ(FileTransfer::isPlainPath(QString::fromUtf8(c.path)), c.plain) << c.path;
    }
}

TEST_F(FileTransferTest, CopyKeepsTheSourceAndNeverReplacesATarget) {
    const QString source = writeFile(media + QStringLiteral("/clip.mp4"), 300000);
    const QString into = home.filePath(QStringLiteral("Trips"));
    ASSERT_TRUE(QDir().mkpath(into));
    const QString target = into + QStringLiteral("/clip.mp4");
    // The empty braces pass a stop token without a stop source, so this copy cannot be cancelled.
    EXPECT_EQ(FileTransfer::copyFile(source, target, {}), Outcome::Done);
    EXPECT_EQ(sha256(target), sha256(source));
    EXPECT_TRUE(QFileInfo::exists(source));

    // Another size and another fill byte, so overwriting the target even partly would change its
    // hash.
    const QString other = writeFile(media + QStringLiteral("/other.mp4"), 1000, 'z');
    const QByteArray before = sha256(target);
    EXPECT_EQ(FileTransfer::copyFile(other, target, {}), Outcome::TargetExists);
    EXPECT_EQ(FileTransfer::moveFile(other, target, {}), Outcome::TargetExists);
    EXPECT_EQ(sha256(target), before);
    EXPECT_TRUE(QFileInfo::exists(other));
    // Two refused calls came after the copy, so a single entry also shows that neither left a
    // temporary file behind.
    EXPECT_EQ(entries(into), QStringList{QStringLiteral("clip.mp4")});
}

TEST_F(FileTransferTest, MoveWithinOneFilesystemIsARename) {
    const QString source = writeFile(media + QStringLiteral("/clip.mp4"), 5000);
    // A rename keeps the inode number, while copying and deleting would create a new file; this
    // relies on media and home sharing one filesystem.
    const ino_t before = inode(source);
    const QString target = home.filePath(QStringLiteral("clip.mp4"));
    EXPECT_EQ(FileTransfer::moveFile(source, target, {}), Outcome::Done);
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(inode(target), before);
}

TEST_F(FileTransferTest, MoveAcrossFilesystemsCarriesTheBytesAndTheTime) {
    const QString other = folderOn("VEXALUNE_OTHER_FS");
    SKIP_WITHOUT(other);
    // The 17 extra bytes make 9437201 in total, so a copy in power-of-two blocks larger than 16
    // bytes ends with a partial block.
    const QString source = writeFile(media + QStringLiteral("/clip.mkv"), 9 * 1024 * 1024 + 17);
    const QDateTime modified = QDateTime::currentDateTime().addDays(-3);
    {
        // The inner scope closes the handle before the source is hashed and moved, and a time
        // three days back cannot be mistaken for the time of the copy.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const QByteArray hash = sha256(source);
    const QString target = other + QStringLiteral("/clip.mkv");
    qint64 told = 0;
    // The callback receives increments, not a running total, so adding them up must give exactly
    // the file size.
    EXPECT_EQ(
        FileTransfer::moveFile(source, target, {}, [&](std::int64_t bytes) { told += bytes; }),
        Outcome::Done);
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(sha256(target), hash);
    EXPECT_EQ(told, 9 * 1024 * 1024 + 17);
    // Compared in whole seconds because filesystems differ in how finely they store times.
    EXPECT_EQ(QFileInfo(target).lastModified().toSecsSinceEpoch(), modified.toSecsSinceEpoch());
    EXPECT_EQ(entries(other), QStringList{QStringLiteral("clip.mkv")});

    // And back, as a copy this time.
    const QString back = media + QStringLiteral("/back.mkv");
    EXPECT_EQ(FileTransfer::copyFile(target, back, {}), Outcome::Done);
    EXPECT_EQ(sha256(back), hash);
}

TEST_F(FileTransferTest, ACopyCutByAFullDiskLeavesNothingAndTheSourceWhole) {
    const QString small = folderOn("VEXALUNE_SMALL_FS");
    SKIP_WITHOUT(small);
    // The small filesystem must have less than 3 MiB free, otherwise both calls below would
    // succeed.
    const QString source = writeFile(media + QStringLiteral("/big.mp4"), 3 * 1024 * 1024);
    const QByteArray hash = sha256(source);
    EXPECT_EQ(FileTransfer::copyFile(source, small + QStringLiteral("/big.mp4"), {}),
              Outcome::Failed);
    // Across filesystems a move has to copy first, so the source may be removed only after the
    // copy is complete.
    EXPECT_EQ(FileTransfer::moveFile(source, small + QStringLiteral("/big.mp4"), {}),
              Outcome::Failed);
    EXPECT_TRUE(entries(small).isEmpty()) << entries(small).join(u',').toStdString();
    EXPECT_EQ(sha256(source), hash);
}

TEST_F(FileTransferTest, ACancelledCopyLeavesNoPartialFile) {
    const QString other = folderOn("VEXALUNE_OTHER_FS");
    const QString into = other.isEmpty() ? home.filePath(QStringLiteral("into")) : other;
    QDir().mkpath(into);
    const QString source = writeFile(media + QStringLiteral("/long.mp4"), 20 * 1024 * 1024);
    std::stop_source cancel;
    // The stop is requested from inside the first progress report, so the copy has to look at its
    // token again after it has begun writing.
    const auto cancelAtFirstBytes = [&](std::int64_t) { cancel.request_stop(); };
    EXPECT_EQ(FileTransfer::copyFile(source, into + QStringLiteral("/long.mp4"), cancel.get_token(),
                                     cancelAtFirstBytes),
              Outcome::Cancelled);
    EXPECT_TRUE(entries(into).isEmpty());
    // The token is already stopped here. Across filesystems the move needs a copy and is
    // cancelled, but within one it is a plain rename and still finishes, so the source is then
    // gone.
    EXPECT_EQ(
        FileTransfer::moveFile(source, into + QStringLiteral("/long.mp4"), cancel.get_token()),
        other.isEmpty() ? Outcome::Done : Outcome::Cancelled);
    EXPECT_EQ(QFileInfo::exists(source), !other.isEmpty());
}

TEST_F(FileTransferTest, RenameRefusesATakenNameAndNamesOutsideTheFolder) {
    const QString clip = writeFile(media + QStringLiteral("/clip.mp4"), 10);
    writeFile(media + QStringLiteral("/taken.mp4"), 20);
    EXPECT_EQ(FileTransfer::rename(clip, QStringLiteral("taken.mp4")), Outcome::TargetExists);
    // The null name stands for an empty one and is refused like the names that contain a separator
    // or climb up.
    for (const QString& name : {QStringLiteral("../up.mp4"), QStringLiteral(".."),
                                QStringLiteral("a/b.mp4"), QString()}) {
        EXPECT_EQ(FileTransfer::rename(clip, name), Outcome::Refused) << name.toStdString();
    }
    // The sizes 10 and 20 tell the two files apart, so 20 shows that the taken name still holds
    // its own file.
    EXPECT_EQ(QFileInfo(media + QStringLiteral("/taken.mp4")).size(), 20);
    EXPECT_EQ(FileTransfer::rename(clip, QStringLiteral("holiday.mp4")), Outcome::Done);
    EXPECT_TRUE(QFileInfo::exists(media + QStringLiteral("/holiday.mp4")));
    EXPECT_FALSE(QFileInfo::exists(clip));
}

TEST_F(FileTransferTest, MakeFolderOnlyUnderAnExistingParent) {
    EXPECT_EQ(FileTransfer::makeFolder(media + QStringLiteral("/Trips")), Outcome::Done);
    // Asking for a folder that already exists counts as done, with or without the trailing slash.
    EXPECT_EQ(FileTransfer::makeFolder(media + QStringLiteral("/Trips/")), Outcome::Done);
    // Only the last component is created; the parent "a" is missing, so the call fails instead of
    // making both levels.
    EXPECT_EQ(FileTransfer::makeFolder(media + QStringLiteral("/a/b")), Outcome::Failed);
    EXPECT_EQ(FileTransfer::makeFolder(media + QStringLiteral("/../Out")), Outcome::Refused);
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("Out"))));
    writeFile(media + QStringLiteral("/file"), 1);
    // An existing entry is accepted only when it is a folder, so a regular file of that name is a
    // failure.
    EXPECT_EQ(FileTransfer::makeFolder(media + QStringLiteral("/file")), Outcome::Failed);
}

} // namespace
