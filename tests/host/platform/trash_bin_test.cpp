/*
 * Exercises TrashBin on real trash folders: listing by library folder and suffix, restoring,
 * deleting forever, and refusing what is not a proper trash entry. Most tests put files in the
 * trash with FreedesktopTrash and then use the path that list() reports as the handle for
 * restore() or deleteForever(), both of which answer the paths they succeeded with. The last two
 * tests write the files and info folders by hand, to get malformed records and a trash large
 * enough to check filtering and order together.
 */
#include "host/platform/trash_bin.h"

#include "host/platform/freedesktop_trash.h"

#include "support/file_test_folders.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <optional>

namespace {

// Suffixes are lower case and without a dot; "clip 100%.MP4" below shows that matching ignores
// case.
const QSet<QString> kVideo{QStringLiteral("mp4"), QStringLiteral("mkv")};

class TrashBinTest : public FileTestFolders {
protected:
    // Trashes one file and answers where it went. The name in the trash need not be the original
    // one, so it is looked up by original path in the listing of the parent folder. The file
    // therefore needs a suffix from kVideo; otherwise it is not listed, the test is marked failed
    // and an empty path comes back.
    QString trashed(const QString& path) {
        EXPECT_EQ(FreedesktopTrash().recycle({path}), QStringList{path});
        for (const TrashBin::Entry& entry : TrashBin::list({QFileInfo(path).path()}, kVideo)) {
            if (entry.originalPath == path) {
                return entry.pathInTrash;
            }
        }
        ADD_FAILURE() << "not listed: " << path.toStdString();
        return {};
    }
    // Sorted, because files trashed within the same second have no fixed order among themselves.
    static QStringList originals(const QList<TrashBin::Entry>& entries) {
        QStringList paths;
        for (const TrashBin::Entry& entry : entries) {
            paths.append(entry.originalPath);
        }
        paths.sort();
        return paths;
    }
};

TEST_F(TrashBinTest, ListsTheTrashedVideosOfTheFoldersWithSizeAndDate) {
    const QString other = home.filePath(QStringLiteral("Elsewhere"));
    QDir().mkpath(other);
    // The space and the percent sign have to survive the escaping in the trash record, and the
    // suffix is upper case.
    const QString clip = writeFile(media + QStringLiteral("/clip 100%.MP4"), 1234);
    const QString song = writeFile(media + QStringLiteral("/song.mp3"), 10);
    const QString outside = writeFile(other + QStringLiteral("/far.mkv"), 10);
    // Deletion dates are stored in whole seconds, so both bounds allow two seconds of slack.
    const qint64 before = QDateTime::currentSecsSinceEpoch() - 2;
    EXPECT_EQ(FreedesktopTrash().recycle({clip, song, outside}).size(), 3);

    // Three files were trashed, but song.mp3 fails on its suffix and far.mkv on its folder, which
    // leaves the clip.
    const QList<TrashBin::Entry> listed = TrashBin::list({media}, kVideo);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().originalPath, clip);
    EXPECT_EQ(listed.first().size, 1234);
    ASSERT_TRUE(listed.first().deleted);
    EXPECT_GE(*listed.first().deleted, before);
    EXPECT_LE(*listed.first().deleted, QDateTime::currentSecsSinceEpoch() + 2);
    QStringList both{clip, outside};
    both.sort();
    EXPECT_EQ(originals(TrashBin::list({media, other}, kVideo)), both);
    // A folder whose name merely starts like the library folder is another folder.
    EXPECT_TRUE(TrashBin::list({media.chopped(1)}, kVideo).isEmpty());
}

TEST_F(TrashBinTest, RestoresToTheOriginalPathButNeverOverAFile) {
    const QString clip = writeFile(media + QStringLiteral("/clip.mp4"), 500);
    const QByteArray hash = sha256(clip);
    const QString inTrash = trashed(clip);
    EXPECT_EQ(TrashBin::restore({inTrash}), QStringList{inTrash});
    EXPECT_EQ(sha256(clip), hash);
    EXPECT_FALSE(QFileInfo::exists(inTrash));
    EXPECT_TRUE(TrashBin::list({media}, kVideo).isEmpty());

    const QString again = trashed(clip);
    writeFile(clip, 7, 'q'); // a new file took its place meanwhile
    // The refused restore must leave both sides alone: the new 7-byte file in place, the old
    // content in the trash, and its record intact so that it stays listed.
    EXPECT_TRUE(TrashBin::restore({again}).isEmpty());
    EXPECT_EQ(QFileInfo(clip).size(), 7);
    EXPECT_EQ(sha256(again), hash);
    EXPECT_EQ(TrashBin::list({media}, kVideo).size(), 1);
}

TEST_F(TrashBinTest, RestoringIntoAFolderThatIsGoneMakesItAgain) {
    const QString trips = media + QStringLiteral("/Trips/2024");
    QDir().mkpath(trips);
    const QString clip = writeFile(trips + QStringLiteral("/beach.mkv"), 50);
    const QString inTrash = trashed(clip);
    // Removes Trips with 2024 inside it, so restore() has to create two levels of folders again.
    ASSERT_TRUE(QDir(media + QStringLiteral("/Trips")).removeRecursively());
    EXPECT_EQ(TrashBin::restore({inTrash}), QStringList{inTrash});
    EXPECT_EQ(QFileInfo(clip).size(), 50);
}

TEST_F(TrashBinTest, DeletesForeverOnlyWhatIsInATrash) {
    const QString first = writeFile(media + QStringLiteral("/a.mp4"), 5);
    const QString second = writeFile(media + QStringLiteral("/b.mp4"), 5);
    const QString a = trashed(first);
    const QString b = trashed(second);
    const QString kept = writeFile(media + QStringLiteral("/kept.mp4"), 5);
    // Looks like a trash by its folder names, but has no info record for the file in it.
    const QString fakeTrash = home.filePath(QStringLiteral("Trash/files"));
    QDir().mkpath(fakeTrash);
    const QString unrecorded = writeFile(fakeTrash + QStringLiteral("/x.mp4"), 5);

    // The third path leads to the trashed b.mp4 by way of "..", and is refused as written; the
    // plain path b is accepted further down.
    EXPECT_TRUE(
        TrashBin::deleteForever({kept, unrecorded, a + QStringLiteral("/../b.mp4")}).isEmpty());
    EXPECT_TRUE(TrashBin::restore({kept, unrecorded}).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(QFileInfo::exists(unrecorded));

    // Emptying: every listed one.
    EXPECT_EQ(TrashBin::deleteForever({a, b}), QStringList({a, b}));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
    // The info folder is the sibling of files. An empty one shows that the records went together
    // with the files.
    EXPECT_TRUE(
        QDir(QFileInfo(a).path() + QStringLiteral("/../info")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(TrashBin::list({media}, kVideo).isEmpty());
}

TEST_F(TrashBinTest, TheTrashOfAnotherVolumeIsListedAndRestored) {
    const QString other = folderOn("VEXALUNE_OTHER_FS");
    SKIP_WITHOUT(other);
    const QString clip = writeFile(other + QStringLiteral("/there.mp4"), 4096);
    const QByteArray hash = sha256(clip);
    const QString inTrash = trashed(clip);
    // An empty path means that trashed() failed, and the steps below would have nothing to work
    // on.
    ASSERT_FALSE(inTrash.isEmpty());
    // Qt trashes it on its own volume ("<top>/.Trash-<uid>") or, failing that, at home; either
    // is found through the folder.
    EXPECT_EQ(TrashBin::list({other}, kVideo).size(), 1);
    EXPECT_EQ(TrashBin::restore({inTrash}), QStringList{inTrash});
    EXPECT_EQ(sha256(clip), hash);
    const QString again = trashed(clip);
    EXPECT_EQ(TrashBin::deleteForever({again}), QStringList{again});
    EXPECT_TRUE(TrashBin::list({other}, kVideo).isEmpty());
}

TEST_F(TrashBinTest, ARecordOfOtherShapeIsNotAnEntry) {
    const QString trash = home.filePath(QStringLiteral("share/Trash"));
    QDir().mkpath(trash + QStringLiteral("/files"));
    QDir().mkpath(trash + QStringLiteral("/info"));
    // Each record breaks one rule: the group header is absent, the path in the home trash is
    // relative, or the path contains "..".
    const struct {
        const char* name;
        const char* record;
    } cases[] = {
        {"nogroup.mp4", "Path=/x/nogroup.mp4\nDeletionDate=2024-01-01T10:00:00\n"},
        {"relative.mp4", "[Trash Info]\nPath=rel/relative.mp4\n"},
        {"dots.mp4", "[Trash Info]\nPath=/x/../etc/dots.mp4\n"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        writeFile(trash + QStringLiteral("/files/") + name, 3);
        QFile record(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.write(c.record);
        // Closing flushes the record to disk before entryOf() looks for it.
        record.close();
        EXPECT_FALSE(TrashBin::entryOf(trash + QStringLiteral("/files/") + name)) << c.name;
    }
    // Every absolute path lies below "/", so the folder filter cannot be the reason for the empty
    // answer.
    EXPECT_TRUE(TrashBin::list({QStringLiteral("/")}, kVideo).isEmpty());
}

TEST_F(TrashBinTest, ALargeTrashIsListedWholeNewestFirstWithTiesInListingOrder) {
    // Enough items for the listing to share the work between threads; every kind of item that
    // is left out is spread over all of them.
    const QString trash = home.filePath(QStringLiteral("share/Trash"));
    const QString other = home.filePath(QStringLiteral("Elsewhere"));
    QDir().mkpath(trash + QStringLiteral("/files"));
    QDir().mkpath(trash + QStringLiteral("/info"));
    // What list() should report for one item; deleted stays empty when the record's date cannot be
    // read.
    struct Expected {
        QString originalPath;
        qint64 size = 0;
        std::optional<qint64> deleted;
    };
    QHash<QString, Expected> wanted; // by path in trash
    // The divisors are different primes, so the traits occur alone and in combination: item 7 is
    // only a text file, 77 also lacks a record, and 0 has every trait. Item 19 is only undated: a
    // video of 1 + 19 % 5 = 5 bytes that is still expected.
    for (int i = 0; i < 1700; ++i) {
        const bool text = i % 7 == 0;
        const bool noRecord = i % 11 == 0;
        const bool outside = i % 13 == 0;
        const bool folder = i % 17 == 0;
        const bool undated = i % 19 == 0;
        const QString name = QStringLiteral("item-%1.%2")
                                 .arg(i)
                                 .arg(text ? QStringLiteral("txt") : QStringLiteral("mp4"));
        const QString inTrash = trash + QStringLiteral("/files/") + name;
        if (folder) {
            ASSERT_TRUE(QDir().mkpath(inTrash));
        } else {
            QFile file(inTrash);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(1 + i % 5, 'v'));
        }
        const QString original = (outside ? other : media) + u'/' + name;
        // The day repeats every 4 items and the minute every 60, so items 1 and 61 share a time.
        // That gives the many ties the order check needs.
        const QDateTime when(QDate(2026, 12, 1 + i % 4), QTime(10, i % 60, 0));
        if (!noRecord) {
            QFile record(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
            ASSERT_TRUE(record.open(QIODevice::WriteOnly));
            record.write("[Trash Info]\nPath=" + QFile::encodeName(original) + "\nDeletionDate=" +
                         (undated
                              ? QByteArray("soon")
                              : when.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1()) +
                         '\n');
        }
        // Being undated is no reason to leave an item out, so that trait is missing here.
        if (!text && !noRecord && !outside && !folder) {
            wanted.insert(
                inTrash, {original, 1 + i % 5,
                          undated ? std::nullopt : std::optional<qint64>(when.toSecsSinceEpoch())});
        }
    }
    // The order the folder lists its names in, newest first, ties (and the undated, last)
    // kept in that order.
    QStringList order;
    // Deliberately unsorted: this raw directory order is what decides ties. The paths have the
    // same form as the keys of wanted, so the lookup below matches.
    QDirIterator names(trash + QStringLiteral("/files"), QDir::AllEntries | QDir::NoDotAndDotDot);
    while (names.hasNext()) {
        const QString path = names.next();
        if (wanted.contains(path)) {
            order.append(path);
        }
    }
    // Stability keeps ties in directory order. A missing date counts as 0, which puts it after all
    // the dates of 2026.
    std::stable_sort(order.begin(), order.end(), [&](const QString& a, const QString& b) {
        return wanted[a].deleted.value_or(0) > wanted[b].deleted.value_or(0);
    });

    const QList<TrashBin::Entry> listed = TrashBin::list({media}, kVideo);
    // Sizes must agree before order is indexed by positions in listed.
    ASSERT_EQ(listed.size(), order.size());
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const TrashBin::Entry& entry = listed.at(i);
        // Stops at the first wrong position, since one shift would make every later entry fail
        // too.
        ASSERT_EQ(entry.pathInTrash, order.at(i)) << "at " << i;
        const Expected& expected = wanted[entry.pathInTrash];
        EXPECT_EQ(entry.originalPath, expected.originalPath);
        EXPECT_EQ(entry.size, expected.size);
        EXPECT_EQ(entry.deleted, expected.deleted);
    }
}

} // namespace
