#include "host/platform/freedesktop_trash.h"

#include "support/case_name.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The real trash needs the user's data folder from XDG_DATA_HOME, which Qt's test mode would
// replace; each test points it at a folder that does not exist yet.
class FreedesktopTrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        previousDataHome = qgetenv("XDG_DATA_HOME");
        dataHome = root.filePath(QStringLiteral("not-yet/share"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        QStandardPaths::setTestModeEnabled(false);
        QDir().mkpath(root.filePath(QStringLiteral("media")));
    }
    void TearDown() override {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("XDG_DATA_HOME", previousDataHome);
    }

    QString makeFile(const QString& name) {
        const QString path = root.filePath(QStringLiteral("media/") + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("media");
        return path;
    }

    QTemporaryDir root;
    QByteArray previousDataHome;
    QString dataHome;
};

TEST_F(FreedesktopTrashTest, MovesFilesIntoTheTrashOfADataFolderThatDidNotExist) {
    ASSERT_FALSE(QDir(dataHome).exists());
    const QString first = makeFile(QStringLiteral("a.mkv"));
    const QString second = makeFile(QStringLiteral("b.mkv"));
    EXPECT_EQ(FreedesktopTrash().recycle({first, second}), QStringList({first, second}));
    EXPECT_TRUE(QFile::exists(dataHome + QStringLiteral("/Trash/files/a.mkv")));
    EXPECT_TRUE(QFile::exists(dataHome + QStringLiteral("/Trash/files/b.mkv")));
    EXPECT_TRUE(QFile::exists(dataHome + QStringLiteral("/Trash/info/a.mkv.trashinfo")));
    EXPECT_FALSE(
        QDir(QDir::currentPath() + QStringLiteral("/files")).exists(QStringLiteral("a.mkv")));
}

TEST_F(FreedesktopTrashTest, AnEmptyListAnswersAnEmptyList) {
    EXPECT_TRUE(FreedesktopTrash().recycle({}).isEmpty());
}

TEST_F(FreedesktopTrashTest, APathWithoutAFileCountsAsGone) {
    const QString missing = root.filePath(QStringLiteral("media/missing.mkv"));
    EXPECT_EQ(FreedesktopTrash().recycle({missing}), QStringList{missing});
}

TEST_F(FreedesktopTrashTest, AFileTheTrashRefusesStaysAndIsLeftOutOfTheAnswer) {
    const QString locked = makeFile(QStringLiteral("locked.mkv"));
    const QString missing = root.filePath(QStringLiteral("media/missing.mkv"));
    const FreedesktopTrash refusing([](const QString&) { return FreedesktopTrash::Move{}; });
    EXPECT_EQ(refusing.recycle({locked, missing}), QStringList{missing});
    EXPECT_TRUE(QFile::exists(locked));
}

TEST_F(FreedesktopTrashTest, AFileMovedOutsideAnyTrashIsPutBackAndNotReported) {
    const QString file = makeFile(QStringLiteral("a.mkv"));
    const QString misplaced = root.filePath(QStringLiteral("files/a.mkv"));
    const FreedesktopTrash misplacing([&](const QString& path) {
        QDir().mkpath(root.filePath(QStringLiteral("files")));
        return FreedesktopTrash::Move{QFile::rename(path, misplaced), misplaced};
    });
    EXPECT_TRUE(misplacing.recycle({file}).isEmpty());
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(misplaced));
}

TEST_F(FreedesktopTrashTest, ADanglingSymbolicLinkIsStillThere) {
    const QString link = root.filePath(QStringLiteral("media/link.mkv"));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("media/nowhere")), link));
    EXPECT_FALSE(FreedesktopTrash::isGone(link));
}

struct LocationCase {
    const char* name;
    QString path;
    bool inTrash;
    friend void PrintTo(const LocationCase& value, std::ostream* out) { *out << value.name; }
};

class TrashLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(TrashLocation, IsRecognised) {
    EXPECT_EQ(FreedesktopTrash::isTrashLocation(GetParam().path), GetParam().inTrash);
}

const LocationCase kLocationCases[] = {
    {"HomeTrash", QStringLiteral("/home/u/.local/share/Trash/files/a.mkv"), true},
    {"TopDirectoryTrashOfUser", QStringLiteral("/media/disk/.Trash-1000/files/a.mkv"), true},
    {"SharedTopDirectoryTrash", QStringLiteral("/media/disk/.Trash/1000/files/a.mkv"), true},
    {"RelativeFilesFolder", QStringLiteral("./files/a.mkv"), false},
    {"FilesFolderOutsideTrash", QStringLiteral("/tmp/work/files/a.mkv"), false},
    {"TrashFolderItself", QStringLiteral("/home/u/.local/share/Trash/files"), false},
    {"Empty", QString(), false},
};
INSTANTIATE_TEST_SUITE_P(Cases, TrashLocation, ::testing::ValuesIn(kLocationCases),
                         testing_support::CaseName{});

} // namespace
