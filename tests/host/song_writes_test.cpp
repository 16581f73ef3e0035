/*
 * Checks which paths SongWrites grants, that its writes reach only granted songs, and that
 * SongFileReplace leaves a song either wholly old or wholly new. Each test gets its own
 * Music/Album tree in a temporary folder and keeps the new bytes outside that tree. Grants are
 * judged by the returned list, writes by the song's bytes, its mode and the names left beside it.
 * The last test kills a separate program in the middle of its work on a song, then replaces the
 * song from this process to see the leftover disappear.
 */
#include "host/song_writes.h"

#include "host/platform/song_file_replace.h"

#include "support/end_process.h"
#include "support/unprivileged_rerun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class SongWritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        music = root.filePath(u"Music"_s);
        ASSERT_TRUE(QDir().mkpath(music + u"/Album"_s));
    }

    QString write(const QString& path, const QByteArray& bytes) const {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        // A file that cannot be opened reads as empty, so a comparison with expected bytes fails
        // instead of passing by accident.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A version of a song: `size` bytes of a pattern of its own.
    static QByteArray version(char seed, qsizetype size) {
        // The period of 251 shares no factor with power-of-two block sizes, so a block put in the
        // wrong place shows: offset 4096 holds seed + 80, not seed + 0. Two versions with
        // different seeds differ at each offset they share, so a mixture of both equals neither.
        QByteArray bytes(size, '\0');
        for (qsizetype i = 0; i < size; ++i) {
            bytes[i] = char(seed + (i % 251));
        }
        return bytes;
    }
    // The names in the song's folder other than the song itself.
    QStringList othersBeside(const QString& song) const {
        // Hidden is needed because the temporary file's name begins with a dot; without it a
        // leftover would go unseen.
        QStringList names = QFileInfo(song).dir().entryList(QDir::AllEntries | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot);
        names.removeAll(QFileInfo(song).fileName());
        return names;
    }

    QTemporaryDir root;
    QString music;
};

TEST_F(SongWritesTest, OnlyWritableRegularFilesInsideTheFoldersAreGranted) {
    const QString song = write(music + u"/Album/a.mp3"_s, "a");
    const QString outside = write(root.filePath(u"b.mp3"_s), "b");
    const QString link = music + u"/Album/link.mp3"_s;
    ASSERT_TRUE(QFile::link(song, link));
    const QString linkedFolder = root.filePath(u"Linked"_s);
    // The link stands in the middle of the path here, while the link above is the last part of its
    // path. The first is granted and the second is not.
    ASSERT_TRUE(QFile::link(music, linkedFolder));
    const QString throughLink = linkedFolder + u"/Album/a.mp3"_s;
    // A folder beside the music folder whose name begins with the music folder's.
    ASSERT_TRUE(QDir().mkpath(music + u"Extra"_s));
    const QString sibling = write(music + u"Extra/c.mp3"_s, "c");
    const struct {
        const char* name;
        QString path;
        bool granted;
    } cases[] = {
        {"a song in a subfolder", song, true},
        {"the same song through a linked folder", throughLink, true},
        {"a file outside the folders", outside, false},
        {"a link to a song", link, false},
        {"a folder", music + u"/Album"_s, false},
        {"a missing file", music + u"/Album/gone.mp3"_s, false},
        {"a folder whose name begins with the music folder's", sibling, false},
        {"a relative path", u"Music/Album/a.mp3"_s, false},
        {"a path with ..", music + u"/Album/../Album/a.mp3"_s, false},
    };
    for (const auto& c : cases) {
        // A new object for each case, so that no grant carries over from the case before.
        SongWrites writes;
        // The granted path comes back as it was asked for: the song reached through the linked
        // folder is returned with the link in its path, not resolved.
        EXPECT_EQ(writes.grant({c.path}, {music}), c.granted ? QStringList{c.path} : QStringList())
            << c.name;
    }
    SongWrites writes;
    // Duplicates and order are kept, the outside file drops out of the middle, and a music folder
    // that does not exist does not spoil the grants of the other.
    EXPECT_EQ(writes.grant({song, outside, song}, {music, root.filePath(u"none"_s)}),
              (QStringList{song, song}));
}

TEST_F(SongWritesTest, AReadOnlyFileOrFolderIsNotGranted) {
    // Root is not bound by permission bits, so the refusals below can be seen only as an ordinary
    // user. When this returns true there is nothing left to do here.
    if (testing_support::rerunUnprivileged()) {
        return;
    }
    const QString readOnlyFile = write(music + u"/Album/locked.mp3"_s, "old");
    ASSERT_TRUE(QFile::setPermissions(readOnlyFile, QFileDevice::ReadOwner));
    const QString lockedFolder = music + u"/Locked"_s;
    ASSERT_TRUE(QDir().mkpath(lockedFolder));
    const QString inLockedFolder = write(lockedFolder + u"/song.mp3"_s, "old");
    // The song inside stays writable, but without the folder's write bit no name can be added,
    // renamed or removed beside it, and a replacement depends on that.
    ASSERT_TRUE(
        QFile::setPermissions(lockedFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    SongWrites writes;
    EXPECT_TRUE(writes.grant({readOnlyFile, inLockedFolder}, {music}).isEmpty());
    // Whatever the grants, the replacement itself fails and leaves the files as they were.
    const QString source = write(root.filePath(u"new.bin"_s), "new bytes");
    EXPECT_FALSE(SongFileReplace::replace(inLockedFolder, source));
    EXPECT_EQ(read(inLockedFolder), "old");
    EXPECT_EQ(othersBeside(inLockedFolder), QStringList());
    // The write bit must come back, or the temporary folder could not be removed with its content
    // at the end of the test.
    QFile::setPermissions(lockedFolder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(SongWritesTest, AWriteReplacesOnlyAGrantedSongKeepingItsMode) {
    const QString song = write(music + u"/Album/a.mp3"_s, "old");
    // A file newly made under the common umask 022 would get 0644, so 0640 shows whether the mode
    // was carried over from the old song.
    ASSERT_EQ(::chmod(QFile::encodeName(song).constData(), 0640), 0);
    const QString other = write(music + u"/Album/b.mp3"_s, "other");
    const QString source = write(root.filePath(u"new.bin"_s), version('n', 300000));
    SongWrites writes;
    EXPECT_FALSE(writes.write(song, source)) << "nothing granted yet";
    ASSERT_EQ(writes.grant({song}, {music}), QStringList{song});
    EXPECT_FALSE(writes.write(other, source));
    EXPECT_EQ(read(other), "other");
    // This song is granted, so the missing source alone makes the write fail, and it must do so
    // before the song is touched.
    EXPECT_FALSE(writes.write(song, root.filePath(u"missing.bin"_s)));
    EXPECT_EQ(read(song), "old");
    // After the refused writes b.mp3 is still the only neighbour, so no temporary file was left.
    EXPECT_EQ(othersBeside(song), QStringList{u"b.mp3"_s});

    ASSERT_TRUE(writes.write(song, source));
    EXPECT_EQ(read(song), read(source));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(song).constData(), &status), 0);
    // The mask removes the file type bits: a regular file reports 0100640, of which 0640 remains.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(othersBeside(song), QStringList{u"b.mp3"_s});
    // A later request replaces the grants.
    writes.grant({other}, {music});
    EXPECT_FALSE(writes.write(song, source));
}

TEST_F(SongWritesTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    // The versions have different lengths, 3145728 and 2097169 bytes, so a file cut short or
    // partly overwritten matches neither of them.
    const QByteArray first = version('a', 3 * 1024 * 1024);
    const QByteArray second = version('q', 2 * 1024 * 1024 + 17);
    const QString firstPath = write(root.filePath(u"first.bin"_s), first);
    const QString secondPath = write(root.filePath(u"second.bin"_s), second);
    const QString song = write(music + u"/Album/song.mp3"_s, first);
    // The name depends on the song alone, so the leftover of one round has the same name in the
    // next and at most one can lie beside the song.
    const QString temporary = QFileInfo(SongFileReplace::temporaryPath(song)).fileName();
    // Hidden and not an audio file, so no scan lists it.
    EXPECT_TRUE(temporary.startsWith(u'.'));
    EXPECT_TRUE(temporary.endsWith(u".tmp"_s));
    int cutShort = 0;
    for (int round = 0; round < 25; ++round) {
        QProcess child;
        child.start(QStringLiteral(SONG_REPLACE_CHILD), {song, firstPath, secondPath});
        ASSERT_TRUE(child.waitForStarted());
        // The first output shows that the child is at work. The kill then comes after a random
        // delay of less than 40 ms, so that the rounds hit different moments of a save.
        ASSERT_TRUE(child.waitForReadyRead(10000));
        QThread::usleep(QRandomGenerator::global()->bounded(40000));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(5000));
        // Death by a signal is reported as CrashExit. A normal exit would mean the child had ended
        // before the kill, and the round would prove nothing.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child stopped by itself";
        const QByteArray now = read(song);
        ASSERT_TRUE(now == first || now == second)
            << "round " << round << ": a torn file of " << now.size() << " bytes";
        const QStringList others = othersBeside(song);
        ASSERT_TRUE(others.isEmpty() || others == QStringList{temporary})
            << others.join(u' ').toStdString();
        // Counted only for the line printed at the end. No minimum is asserted, because random
        // delays may miss the moment when the temporary file exists.
        cutShort += others.isEmpty() ? 0 : 1;
        testing_support::endProcess(child);
    }
    // The next save puts the song in place and takes the leftover away.
    ASSERT_TRUE(SongFileReplace::replace(song, secondPath));
    EXPECT_EQ(read(song), second);
    EXPECT_EQ(othersBeside(song), QStringList());
    std::printf("saves cut short with their temporary file left: %d of 25\n", cutShort);
}

} // namespace
