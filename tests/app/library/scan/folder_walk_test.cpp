/*
 * Runs FolderWalk over small trees built in a temporary folder and compares the files it lists.
 * The walk goes down from each chosen root, filters folders by name and files by extension, and
 * gives path, size and modification time. The tests fix its limits on depth and number of files,
 * its handling of links, repeated roots and letter case, and what it does with entries it cannot
 * read. Most go through the fixture's walk(), which asks for video extensions and keeps just the
 * paths; tests that need times or the hook after listing fill in the options themselves. Trees
 * must be complete before the walk starts, since it reads the disk as it is then.
 */
#include "app/library/scan/folder_walk.h"

#include "app/library/scan/desktop_media.h"

#include "support/case_name.h"
#include "support/unprivileged_rerun.h"
#include "tests/app/library/file_tree.h"

#include <QSet>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <ostream>
#include <unistd.h>

using media_test::makeDir;
using media_test::makeFile;
using media_test::makeLink;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

// Test cases print as their name (in test listings and failure messages).
template <typename Case>
requires requires(const Case& c) {
    // Without this constraint the template would also compete for types that have no name to
    // print.
    c.name;
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class FolderWalkTest : public ::testing::Test {
protected:
    QString at(const QString& relative) const { return QDir(dir_.path()).filePath(relative); }

    // Gives the paths in the order the walk found them, so a test can check order as well as
    // content. Passing a small maxFiles makes the cap testable with a handful of files.
    QStringList walk(const QStringList& roots, qsizetype maxFiles = FolderWalk::kMaxFiles) const {
        FolderWalk::Options options;
        options.roots = roots;
        options.extensions = DesktopMedia::videoExtensions();
        options.maxFiles = maxFiles;
        return paths(FolderWalk::run(options));
    }

    static QStringList paths(const QList<FoundFile>& found) {
        QStringList result;
        for (const FoundFile& file : found) {
            result.append(file.path);
        }
        return result;
    }

    // Made anew for each test and deleted with the fixture, so anything that blocks deletion, such
    // as locked folders, has to be undone by the test.
    QTemporaryDir dir_;
};

// The chosen folder counts as level 0. deep.mp4 lies in d12, twelve levels down, and is found; d13
// would be the thirteenth, so deeper.mp4 is not.
TEST_F(FolderWalkTest, ReadsTwelveLevelsBelowAChosenFolderButNotThirteen) {
    QString twelve = at(QStringLiteral("root"));
    for (int level = 1; level <= 12; ++level) {
        twelve += QStringLiteral("/d%1").arg(level);
    }
    const QString found = makeFile(twelve + QStringLiteral("/deep.mp4"));
    makeFile(twelve + QStringLiteral("/d13/deeper.mp4"));
    const QString top = makeFile(at(QStringLiteral("root/top.mp4")));

    EXPECT_THAT(walk({at(QStringLiteral("root"))}), UnorderedElementsAre(top, found));
}

struct FolderCase {
    const char* name;
    const char* folder;
    bool entered;
};

class FolderSkipTest : public FolderWalkTest, public ::testing::WithParamInterface<FolderCase> {};

// The rule is tested twice, by a real walk and by skipFolder on the bare name, so the two cannot
// drift apart.
TEST_P(FolderSkipTest, EntersOnlyFoldersThatAreNotSkipped) {
    const QString folder = QString::fromUtf8(GetParam().folder);
    const QString file = makeFile(at(QStringLiteral("root/") + folder + QStringLiteral("/a.mp4")));
    const QStringList found = walk({at(QStringLiteral("root"))});
    EXPECT_EQ(found.contains(file), GetParam().entered);
    EXPECT_EQ(FolderWalk::skipFolder(folder), !GetParam().entered);
}

// A leading dot or dollar sign is enough to skip a folder. The fixed names are compared as a whole
// and without regard to case: "NODE_MODULES" is skipped, "appdata2" is entered.
const FolderCase kFolderCases[] = {
    {"DotFolder", ".cache", false},
    {"DollarFolder", "$RECYCLE.BIN", false},
    {"AppDataAnyCase", "AppData", false},
    {"NodeModules", "node_modules", false},
    {"NodeModulesUpperCase", "NODE_MODULES", false},
    {"SystemVolumeInformation", "System Volume Information", false},
    {"AppDataWithSuffix", "appdata2", true},
    {"DotInside", "my.videos", true},
    {"Ordinary", "Holidays", true},
};
INSTANTIATE_TEST_SUITE_P(Folders, FolderSkipTest, ::testing::ValuesIn(kFolderCases),
                         testing_support::CaseName{});

struct NameCase {
    const char* name;
    const char* file;
    bool found;
};

class FileNameTest : public FolderWalkTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FileNameTest, ListsFilesByTheirLowerCasedLastExtension) {
    const QString file = makeFile(at(QStringLiteral("root/") + QString::fromUtf8(GetParam().file)));
    EXPECT_EQ(walk({at(QStringLiteral("root"))}).contains(file), GetParam().found);
}

// What follows the last dot decides, so "clip.mkv.part" is a "part" file and is left out. ".mp4"
// is listed: the leading dot that hides a folder from the walk does not hide a file.
const NameCase kNameCases[] = {
    {"UpperCaseExtension", "clip.MKV", true},
    {"TwoDots", "holiday.2019.mp4", true},
    {"OnlyADot", ".mp4", true},
    {"NoDot", "clip", false},
    {"PartialDownload", "clip.mkv.part", false},
    {"AudioInAVideoScan", "song.mp3", false},
    {"TextFile", "notes.txt", false},
};
INSTANTIATE_TEST_SUITE_P(Names, FileNameTest, ::testing::ValuesIn(kNameCases),
                         testing_support::CaseName{});

// Three links are laid: one back to the root, one to a folder outside and one to a file outside.
// Following the first would list the clip again under a longer path; following the others would
// list files outside the chosen folder.
TEST_F(FolderWalkTest, FollowsNoLinksSoALoopIsWalkedOnce) {
    const QString clip = makeFile(at(QStringLiteral("root/a/clip.mp4")));
    const QString outside = makeFile(at(QStringLiteral("elsewhere/outside.mp4")));
    makeLink(at(QStringLiteral("root")), at(QStringLiteral("root/a/loop")));
    makeLink(at(QStringLiteral("elsewhere")), at(QStringLiteral("root/toElsewhere")));
    makeLink(outside, at(QStringLiteral("root/linked.mp4")));

    EXPECT_THAT(walk({at(QStringLiteral("root"))}), ElementsAre(clip));
}

// The rule against links holds below a root, not for the root itself. The path keeps the chosen
// spelling, "chosen/clip.mp4", and is not resolved to "real/clip.mp4".
TEST_F(FolderWalkTest, AChosenFolderThatIsALinkIsWalked) {
    const QString clip = makeFile(at(QStringLiteral("real/clip.mp4")));
    makeLink(at(QStringLiteral("real")), at(QStringLiteral("chosen")));
    EXPECT_THAT(walk({at(QStringLiteral("chosen"))}),
                ElementsAre(at(QStringLiteral("chosen/clip.mp4"))));
    Q_UNUSED(clip);
}

TEST_F(FolderWalkTest, AFileReachedThroughTwoChosenFoldersIsListedOnce) {
    const QString inner = makeFile(at(QStringLiteral("root/sub/inner.mp4")));
    const QString outer = makeFile(at(QStringLiteral("root/outer.mp4")));
    // The inner folder comes first, so inner.mp4 is listed from there and passed over when the
    // walk of root reaches it. The third root is another spelling of the first and adds nothing.
    const QStringList found = walk({at(QStringLiteral("root/sub")), at(QStringLiteral("root")),
                                    at(QStringLiteral("root/./sub/../sub/"))});
    EXPECT_THAT(found, ElementsAre(inner, outer));
}

// Dropping repeats must compare paths exactly; ignoring case would lose one of these two. The test
// needs a file system that tells letter case apart.
TEST_F(FolderWalkTest, NamesThatDifferOnlyInLetterCaseAreDifferentFiles) {
    const QString upper = makeFile(at(QStringLiteral("root/Clip.mkv")), "upper");
    const QString lower = makeFile(at(QStringLiteral("root/clip.mkv")), "lower");
    EXPECT_THAT(walk({at(QStringLiteral("root"))}), UnorderedElementsAre(upper, lower));
}

TEST_F(FolderWalkTest, MissingChosenFoldersAndFilesAsRootsAreSkipped) {
    const QString clip = makeFile(at(QStringLiteral("root/clip.mp4")));
    const QString file = makeFile(at(QStringLiteral("plain.mp4")));
    // The root that works stands last, so the missing one, the plain file and the empty path must
    // each be passed over without ending the walk. plain.mp4 has a video extension and is still
    // not listed, because roots have to be folders.
    EXPECT_THAT(walk({at(QStringLiteral("missing")), file, QString(), at(QStringLiteral("root"))}),
                ElementsAre(clip));
}

// The cap covers the whole run and does not start again at each root: with 4 files in each folder
// and a cap of 6, the result has 6 files, not 8.
TEST_F(FolderWalkTest, StopsAtTheCapAcrossFolders) {
    for (int i = 0; i < 4; ++i) {
        makeFile(at(QStringLiteral("one/%1.mp4").arg(i)));
        makeFile(at(QStringLiteral("two/%1.mp4").arg(i)));
    }
    EXPECT_EQ(walk({at(QStringLiteral("one")), at(QStringLiteral("two"))}, 6).size(), 6);
}

TEST_F(FolderWalkTest, ListsAtMostFiftyThousandFiles) {
    // Ten folders of 5,001 empty files: one more than fits.
    for (int folder = 0; folder < 10; ++folder) {
        const QString path = at(QStringLiteral("root/f%1").arg(folder));
        makeDir(path);
        for (int i = 0; i <= 5000; ++i) {
            const QByteArray name = QFile::encodeName(path + QStringLiteral("/%1.mp4").arg(i));
            // Each file is closed again at once, since 50,010 open descriptors would go past the
            // usual limit for a process.
            const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }
    const QStringList found = walk({at(QStringLiteral("root"))});
    // Ten times 5,001 makes 50,010 files, so ten must be left out. The set of the same size shows
    // that no path was counted twice on the way to the cap.
    EXPECT_EQ(found.size(), 50000);
    EXPECT_EQ(QSet<QString>(found.begin(), found.end()).size(), 50000);
}

TEST_F(FolderWalkTest, ReportsSizeAndModificationTimeRoundedDown) {
    const QString late = makeFile(at(QStringLiteral("root/late.mp4")), "12345");
    media_test::setModified(late, 1700000000, 999999999);
    const QString early = makeFile(at(QStringLiteral("root/early.mp4")), "");
    // 1.0005 s before the epoch: -1000.5 ms, rounded toward minus infinity.
    media_test::setModified(early, -2, 999500000);

    FolderWalk::Options options;
    options.roots = {at(QStringLiteral("root"))};
    options.extensions = DesktopMedia::videoExtensions();
    const QList<FoundFile> found = FolderWalk::run(options);
    // Rounding down matters on both sides of zero. 999,999,999 ns gives 999 ms and does not carry
    // into the next second, and -1000.5 ms gives -1001, where cutting off the fraction would give
    // -1000.
    EXPECT_THAT(
        found, UnorderedElementsAre(FoundFile{late, 5, 1700000000999}, FoundFile{early, 0, -1001}));
}

TEST_F(FolderWalkTest, SkipsNamesThatAreNotValidInTheFileNameEncoding) {
    const QString good = makeFile(at(QStringLiteral("root/good.mp4")));
    // The byte 0xff cannot occur in UTF-8, so this name is put together as raw bytes and the file
    // is made with open() instead of a QString path.
    const QByteArray bad = QFile::encodeName(at(QStringLiteral("root/"))) + "bad\xff.mp4";
    const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QStringList found = walk({at(QStringLiteral("root"))});
    // The temporary folder cannot remove a name Qt cannot decode.
    ::unlink(bad.constData());
    EXPECT_THAT(found, ElementsAre(good));
}

TEST_F(FolderWalkTest, AFileThatVanishesAfterItsFolderWasListedIsLeftOut) {
    const QString kept = makeFile(at(QStringLiteral("root/kept.mp4")));
    const QString gone = makeFile(at(QStringLiteral("root/gone.mp4")));
    FolderWalk::Options options;
    options.roots = {at(QStringLiteral("root"))};
    options.extensions = DesktopMedia::videoExtensions();
    // The hook runs after a folder's names are read and before its files are looked at, which puts
    // the deletion exactly in that gap. The name was listed, but with no file behind it there is
    // no size or time to report.
    options.afterListing = [gone](const QString&) { QFile::remove(gone); };
    EXPECT_THAT(paths(FolderWalk::run(options)), ElementsAre(kept));
}

TEST_F(FolderWalkTest, AnUnreadableFolderIsSkippedQuietly) {
    // Permission bits do not hold back the superuser, so the test needs an ordinary user. A true
    // result means the work was done in the other run and there is nothing left to do here.
    if (testing_support::rerunUnprivileged()) {
        return;
    }
    const QString readable = makeFile(at(QStringLiteral("root/open/a.mp4")));
    makeFile(at(QStringLiteral("root/locked/b.mp4")));
    ASSERT_TRUE(
        QFile::setPermissions(at(QStringLiteral("root/locked")), QFileDevice::Permissions()));
    const QStringList found = walk({at(QStringLiteral("root"))});
    // Access is given back before the check, as the temporary folder could not be emptied with a
    // locked folder inside.
    QFile::setPermissions(at(QStringLiteral("root/locked")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_THAT(found, ElementsAre(readable));
}

TEST_F(FolderWalkTest, AnUnreadableChosenFolderLeavesTheOthers) {
    if (testing_support::rerunUnprivileged()) {
        return;
    }
    const QString readable = makeFile(at(QStringLiteral("open/a.mp4")));
    makeFile(at(QStringLiteral("parent/locked/b.mp4")));
    // The chosen folder's parent denies searching it, so even its existence cannot be tested.
    ASSERT_TRUE(QFile::setPermissions(at(QStringLiteral("parent")), QFileDevice::ReadOwner));
    // The blocked root is given first, so finding a.mp4 shows that the walk went on to the next
    // root. The parent may be read but not searched, so looking at "locked" fails with a
    // permission error, a different case from a missing folder.
    const QStringList found =
        walk({at(QStringLiteral("parent/locked")), at(QStringLiteral("open"))});
    QFile::setPermissions(at(QStringLiteral("parent")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_THAT(found, ElementsAre(readable));
}

} // namespace
