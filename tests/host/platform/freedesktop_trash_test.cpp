/*
 * Recycles real files into a freedesktop trash under a temporary data folder and checks where they
 * land, what their records say and which paths are reported as gone. recycle() answers with the
 * paths that no longer exist at their old place, so a missing file is included and a refused one
 * is left out. Some tests pass their own move function to FreedesktopTrash to force a refusal or a
 * wrong destination. The tests with odd names read the records back, first directly and then
 * through gio on a private bus, and a table at the end covers the recognition of trash locations
 * by path alone.
 */
#include "host/platform/freedesktop_trash.h"

#include "host/platform/trash_info_record.h"

#include "support/case_name.h"
#include "support/private_bus.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

namespace {

// The real trash needs the user's data folder from XDG_DATA_HOME, which Qt's test mode would
// replace; each test points it at a folder that does not exist yet.
class FreedesktopTrashTest : public ::testing::Test {
protected:
    // The old XDG_DATA_HOME is saved before it is overwritten, and test mode is switched off so
    // that Qt follows the new value.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        previousDataHome = qgetenv("XDG_DATA_HOME");
        dataHome = root.filePath(QStringLiteral("not-yet/share"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        QStandardPaths::setTestModeEnabled(false);
        QDir().mkpath(root.filePath(QStringLiteral("media")));
    }
    // The variable and Qt's test mode belong to the whole process, so a change left in place would
    // reach the tests that run afterwards.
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

    // Holds both the media files and the data folder, so its destruction also removes whatever was
    // put in the trash.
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
    // Nothing may end up in a "files" folder relative to the working directory, which is where an
    // empty trash path would lead.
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
    // A value-initialised Move reports that nothing was moved and carries no new path.
    const FreedesktopTrash refusing([](const QString&) { return FreedesktopTrash::Move{}; });
    EXPECT_EQ(refusing.recycle({locked, missing}), QStringList{missing});
    EXPECT_TRUE(QFile::exists(locked));
}

TEST_F(FreedesktopTrashTest, AFileMovedOutsideAnyTrashIsPutBackAndNotReported) {
    const QString file = makeFile(QStringLiteral("a.mkv"));
    const QString misplaced = root.filePath(QStringLiteral("files/a.mkv"));
    // This mover claims success but puts the file in a "files" folder that belongs to no trash.
    // recycle() has to judge the returned path, undo the move and leave the file out of its
    // answer. The folder is made first because QFile::rename does not create missing parents.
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
    // QFile::exists follows links and would call this one missing, so isGone has to look at the
    // link itself.
    EXPECT_FALSE(FreedesktopTrash::isGone(link));
}

// Names whose characters a trash record's Path must escape, or that look escaped already.
const QStringList kOddNames = {
    QStringLiteral("two words.mkv"),
    QStringLiteral("100% done.mkv"),
    QStringLiteral("take #2.mkv"),
    QStringLiteral("%41 looks escaped.mkv"),
    QStringLiteral("Ünïcødé 映画.mkv"),
    QStringLiteral("[x] & (y) + z; =?.mkv"),
    QStringLiteral("it's \"quoted\" \\ <here>.mkv"),
    QStringLiteral("~tilde, comma.mkv"),
};

// Returns the Path value still escaped, taking what follows the five characters of "Path=". The
// fallback texts contain spaces and parentheses, so a missing record also fails the caller's
// character check.
QByteArray recordedPathOf(const QString& pathInTrash) {
    QFile record(TrashInfoRecord::recordPathOf(pathInTrash));
    if (!record.open(QIODevice::ReadOnly)) {
        return "(no record)";
    }
    for (const QByteArray& line : record.readAll().split('\n')) {
        if (line.startsWith("Path=")) {
            return line.mid(5);
        }
    }
    return "(no Path)";
}

// The record Qt writes for each name gets an escaped Path that decodes to the original path.
TEST_F(FreedesktopTrashTest, TheRecordOfAnOddNameHoldsItsPathEscaped) {
    for (const QString& name : kOddNames) {
        SCOPED_TRACE(name.toStdString());
        const QString file = makeFile(name);
        ASSERT_EQ(FreedesktopTrash().recycle({file}), QStringList{file});
        const QByteArray recorded =
            recordedPathOf(dataHome + QStringLiteral("/Trash/files/") + name);
        // Only the slash, the percent sign, letters, digits and "-._~" may appear raw. The cast
        // matters because isalnum is undefined for negative char values, which bytes above 0x7F
        // can be.
        for (const char c : recorded) {
            EXPECT_TRUE(QByteArrayView("/%-._~").contains(c) ||
                        std::isalnum(static_cast<unsigned char>(c)))
                << "unescaped '" << c << "' in " << recorded.toStdString();
        }
        // Decoding once must give back the exact name. "%41 looks escaped.mkv" therefore needs its
        // percent sign stored as %25, or it would decode to "A looks escaped.mkv".
        EXPECT_EQ(QByteArray::fromPercentEncoding(recorded), QFile::encodeName(file));
    }
}

// gio prints a byte outside printable ASCII, and the backslash, as "\\xHH".
QByteArray unescapeGio(const QByteArray& printed) {
    QByteArray bytes;
    for (qsizetype i = 0; i < printed.size(); ++i) {
        // Both hex digits must lie within the text, hence i + 3; a shorter tail is copied as it
        // stands.
        if (printed.at(i) == '\\' && i + 3 < printed.size() && printed.at(i + 1) == 'x') {
            bytes.append(static_cast<char>(printed.mid(i + 2, 2).toInt(nullptr, 16)));
            // Together with the loop's own increment this passes the four characters of one
            // escape, so "\x20" becomes a single space.
            i += 3;
        } else {
            bytes.append(printed.at(i));
        }
    }
    return bytes;
}

// GLib's reader of the trash (what the GNOME file manager uses) finds the way back of each file.
TEST_F(FreedesktopTrashTest, GioListsTheOriginalPathOfEachOddName) {
    QStringList files;
    for (const QString& name : kOddNames) {
        files.append(makeFile(name));
    }
    // The answer keeps the order of the request, so the two lists can be compared directly.
    ASSERT_EQ(FreedesktopTrash().recycle(files), files);

    // gio reads the trash through gvfs, which the private bus starts on demand.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The bus has to live until gio has finished. It starts from the environment without the new
    // address, which is added afterwards for gio alone.
    testing_support::PrivateBus bus({QString(), environment});
    ASSERT_FALSE(bus.address().isEmpty()) << "no dbus-daemon for a private bus";
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    QProcess gio;
    gio.setProcessEnvironment(environment);
    gio.start(QStringLiteral("gio"), {QStringLiteral("trash"), QStringLiteral("--list")});
    ASSERT_TRUE(gio.waitForFinished(30000)) << "gio (libglib2.0-bin) did not run";
    ASSERT_EQ(gio.exitCode(), 0) << "gio needs gvfs to read the trash: "
                                 << gio.readAllStandardError().toStdString();

    QSet<QString> listed;
    for (const QByteArray& line : gio.readAllStandardOutput().split('\n')) {
        // The original path follows the first tab; the empty piece after the last newline has no
        // tab and is skipped.
        const qsizetype tab = line.indexOf('\t');
        if (tab >= 0) {
            listed.insert(QFile::decodeName(unescapeGio(line.mid(tab + 1))));
        }
    }
    for (const QString& file : files) {
        EXPECT_TRUE(listed.contains(file))
            << "not listed: " << file.toStdString()
            << "\nlisted: " << QStringList(listed.values()).join(u'\n').toStdString();
    }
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

// A path counts only if it lies inside the "files" folder of a recognised trash folder. A "files"
// folder elsewhere is not enough, and neither is the path of the trash's own "files" folder, which
// names no trashed item.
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
