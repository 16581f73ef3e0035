// The backup actions with scripted pickers and library reads over a temporary preferences store:
// the restored message, the refusals with one message and nothing applied, a library that could
// not be read, the exported file and the message that says where it went, and its "Show in
// folder" over a fake host.
#include "app/account/backup_actions.h"
#include "app/account/backup_service.h"
#include "app/library/scan/desktop_asset.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/stores/favorites_store.h"
#include "app/library/stores/playlist_store.h"
#include "app/look/snackbars.h"

#include "engine/local_messenger_pair.h"

#include "support/case_name.h"
#include "support/fake_desktop_host.h"
#include "support/fake_pickers.h"
#include "support/gate.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;
using testing_support::FakePickers;
using testing_support::runTask;

// Builds a library entry with just an id and a title. The size is not part of it: the backup
// actions get sizes from a separate read, keyed by the same id.
MediaAssetPtr asset(const QString& id, const QString& title) {
    auto video = std::make_shared<DesktopAsset>();
    video->id = id;
    video->title = title;
    return video;
}

// The picker answers, library contents and sizes live in the fixture and are read when an action
// runs, so a test can change them after SetUp. Messages pile up in `shown` across actions, so a
// test that runs a second action must clear the list first.
class BackupActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        DesktopMedia::setActiveForTesting(true);
        DesktopMedia::setPickersForTesting(pickers);
        BackupActions::setBackupFolderForTesting(folder.filePath(u"backups"_s));
        // The three reads go in by position: readiness, the videos, then the sizes by id. Two of
        // them capture the fixture, so TearDown has to replace them before it is destroyed.
        BackupActions::setLibraryReadsForTesting({
            [] { return ready(true); },
            [this]() -> QCoro::Task<QList<MediaAssetPtr>> {
                if (libraryFails) {
                    // The lambda is a coroutine because of its co_return, so the exception is held
                    // in the task and reaches whoever awaits it, not the caller that merely
                    // creates it.
                    throw std::runtime_error("the scan failed");
                }
                co_return videos;
            },
            [this]() -> QCoro::Task<QHash<QString, qint64>> { co_return sizes; },
        });
        // The receiver is the connection's context object. When it is destroyed with the fixture
        // the connection ends, so the Snackbars singleton never calls into a finished test.
        QObject::connect(&Snackbars::instance(), &Snackbars::message, &receiver,
                         [this](const QString& text) { shown.append(text); });
    }
    void TearDown() override {
        // These overrides are process-wide, so each one set in SetUp is undone here. Otherwise the
        // next test would see this one's folder, pickers and reads.
        BackupActions::setLibraryReadsForTesting({});
        BackupActions::setBackupFolderForTesting(std::nullopt);
        DesktopMedia::setPickersForTesting(nullptr);
        DesktopMedia::setActiveForTesting(std::nullopt);
    }

    static QCoro::Task<bool> ready(bool value) { co_return value; }

    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // The local QFile closes as the function returns, which flushes the bytes, so the caller
        // can read the path straight away. Writing the same name again replaces the content.
        return path;
    }

    // Picks the file and imports it; the messages shown.
    QStringList import(const QString& path) {
        // The answer must be queued before the import starts, because the import asks the picker
        // while it runs.
        pickers->queue(FakePickers::chosen(path));
        runTask(BackupActions::importBackup(nullptr));
        return shown;
    }

    testing_support::TemporaryPreferences prefs;
    QTemporaryDir folder;
    std::shared_ptr<FakePickers> pickers = std::make_shared<FakePickers>();
    QObject receiver;
    QStringList shown;
    bool libraryFails = false;
    // The ids here and the keys of `sizes` must stay in step, and the titles and sizes equal those
    // in kVideos, since a backup's videos are found again by title and size.
    QList<MediaAssetPtr> videos = {asset(u"/v/1.mkv"_s, u"One"_s), asset(u"/v/2.mkv"_s, u"Two"_s),
                                   asset(u"/v/3.mkv"_s, u"Three"_s)};
    QHash<QString, qint64> sizes = {{u"/v/1.mkv"_s, 10}, {u"/v/2.mkv"_s, 20}, {u"/v/3.mkv"_s, 30}};
};

// The fixture's videos as another machine knew them: other ids, same titles and sizes. "/old/2"
// with "Two" and 20 therefore resolves to "/v/2.mkv".
const Json kVideos = {{"/old/1", {{"n", "One"}, {"s", 10}}},
                      {"/old/2", {{"n", "Two"}, {"s", 20}}},
                      {"/old/3", {{"n", "Three"}, {"s", 30}}}};

// Both names exist before the import, so the entries are merged into them: two playlists remain,
// not four, yet the message still counts both as restored.
TEST_F(BackupActionsTest, ThreeFavoritesAndTwoPlaylistsAlsoWhenThePlaylistsExist) {
    runTask(PlaylistStore::videos().create(u"Films"_s));
    runTask(PlaylistStore::videos().create(u"Shows"_s));
    const Json doc = {{"app", "Vexalune"},
                      {"version", 1},
                      {"videos", kVideos},
                      {"favorites", {"/old/1", "/old/2", "/old/3"}},
                      {"playlists",
                       {{{"name", "Films"}, {"items", {"/old/1"}}},
                        {{"name", "Shows"}, {"items", {"/old/2", "/old/3"}}}}}};
    EXPECT_EQ(import(file(u"b.json"_s, QByteArray::fromStdString(doc.dump()))),
              QStringList{u"Restored 3 favorites and 2 playlists"_s});
    EXPECT_EQ(PlaylistStore::videos().all().size(), 2);
    EXPECT_EQ(FavoritesStore::all().size(), 3);
}

// Of the five items only "/old/1" has a description in the document, so the other four are counted
// as absent. The playlist is still restored with the one video found, and a document without
// favorites counts as 0.
TEST_F(BackupActionsTest, MissingVideosAreCountedAfterADash) {
    const Json doc = {
        {"app", "Vexalune"},
        {"version", 1},
        {"videos", kVideos},
        {"playlists", {{{"name", "Gone"}, {"items", {"/old/1", "/x/a", "/x/b", "/x/c", "/x/d"}}}}}};
    EXPECT_EQ(
        import(file(u"b.json"_s, QByteArray::fromStdString(doc.dump()))),
        QStringList{u"Restored 0 favorites and 1 playlists — 4 videos are not on this device"_s});
}

TEST_F(BackupActionsTest, CancellingThePickerShowsNothing) {
    pickers->queue(FakePickers::cancelled());
    runTask(BackupActions::importBackup(nullptr));
    EXPECT_TRUE(shown.isEmpty());
    // Exactly one file request: cancelling neither asks again nor falls back to another kind of
    // picker.
    EXPECT_EQ(pickers->calls(), QList<FakePickers::Kind>{FakePickers::Kind::File});
}

TEST_F(BackupActionsTest, ThePickerOpensInDownloadsWithBackupsListedFirst) {
    pickers->queue(FakePickers::cancelled());
    runTask(BackupActions::importBackup(nullptr));
    // The order of the filters matters, since the backup filter has to come first in the list.
    const FilePickerOptions expected{
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
        {u"Backups (*.json)"_s, u"All files (*)"_s}};
    EXPECT_EQ(pickers->fileOptions(), QList<FilePickerOptions>{expected});
}

struct RefusedCase {
    const char* name;
    QByteArray bytes;
    qint64 size; // when not 0: a file of this many bytes, of zeros after the bytes
};

class BackupRefusedTest : public BackupActionsTest,
                          public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(BackupRefusedTest, ShowsOneMessageAndAppliesNothing) {
    QString path = file(u"picked"_s, GetParam().bytes);
    if (GetParam().size > 0) {
        QFile grown(path);
        // 65 * 1024 * 1024 is 68157440 bytes, one MiB past the 67108864 in the case's name. The
        // other cases have size 0 and keep their bytes as written.
        ASSERT_TRUE(grown.resize(GetParam().size));
    }
    // The key names are compared before and after, so a favorite or playlist written in spite of
    // the refusal would show up as a new key.
    const QStringList keys = prefs->keys();
    EXPECT_EQ(import(path), QStringList{u"That file is not a Vexalune backup"_s});
    EXPECT_EQ(prefs->keys(), keys);
}

const RefusedCase kRefusedCases[] = {
    {"Image", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"), 0},
    {"NotJson", "favorites: all of them", 0},
    {"OtherApp", R"({"app":"Mirage","version":1,"favorites":["/old/1"]})", 0},
    // A real document followed by padding: refused by its size before anything is read.
    {"Over64MiB", R"({"app":"Vexalune","version":1,"favorites":["/old/1"]})",
     qint64(65) * 1024 * 1024},
};
INSTANTIATE_TEST_SUITE_P(Cases, BackupRefusedTest, ::testing::ValuesIn(kRefusedCases),
                         testing_support::CaseName{});

// A folder exists but cannot be read as a file, and it gets the same message as a file with the
// wrong content.
TEST_F(BackupActionsTest, AFolderPickedInsteadOfAFileIsNoBackup) {
    EXPECT_EQ(import(folder.path()), QStringList{u"That file is not a Vexalune backup"_s});
}

// The document itself is valid, so the message can only come from the library read. It differs
// from the refusal message because trying again may help, whereas a wrong file stays wrong.
TEST_F(BackupActionsTest, ALibraryThatCannotBeReadStopsImportAndExport) {
    libraryFails = true;
    const Json doc = {{"app", "Vexalune"}, {"version", 1}, {"favorites", {"/old/1"}}};
    const QStringList keys = prefs->keys();
    EXPECT_EQ(import(file(u"b.json"_s, QByteArray::fromStdString(doc.dump()))),
              QStringList{u"Couldn't read your video library — try again"_s});
    EXPECT_EQ(prefs->keys(), keys);

    shown.clear();
    runTask(BackupActions::exportBackup());
    EXPECT_EQ(shown, QStringList{u"Couldn't read your video library — try again"_s});
    // The export must stop before it creates the backup folder, not merely before it writes the
    // file.
    EXPECT_FALSE(QFileInfo::exists(BackupActions::backupFolder()));
}

// The optional separates two outcomes: an empty list means the library was read and holds nothing,
// while no value means the read failed. Treating them alike would block a backup for a user
// without videos.
TEST_F(BackupActionsTest, AnEmptyLibraryIsNoFailure) {
    videos.clear();
    const auto empty = runTask(BackupActions::libraryForBackup());
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    libraryFails = true;
    EXPECT_FALSE(runTask(BackupActions::libraryForBackup()).has_value());
}

TEST_F(BackupActionsTest, ExportWritesAPrivateFileThatImportsAgain) {
    runTask(FavoritesStore::addAll({u"/v/2.mkv"_s}));
    runTask(BackupActions::exportBackup());
    const QString path = QDir(BackupActions::backupFolder())
                             .filePath(BackupActions::backupFileName(QDate::currentDate()));
    ASSERT_TRUE(QFileInfo::exists(path));
    // In Qt's permission flags 0x0070 is the group and 0x0007 is everyone else, so the mask must
    // give 0 for the folder and the file. A file that others may read would leave 0x0004 set.
    EXPECT_EQ(QFileInfo(BackupActions::backupFolder()).permissions().toInt() & 0x0077, 0);
    EXPECT_EQ(QFile::permissions(path).toInt() & 0x0077, 0);
    // The message names the file and stays with its action until the user acts.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(u"Backup saved to "_s + path)) << shown[0].toStdString();
    EXPECT_TRUE(Snackbars::instance().lasting());
    EXPECT_EQ(Snackbars::instance().actionLabel(), u"Show in folder"_s);
    // The message lasts and Snackbars is a singleton, so without this it would still be showing in
    // the next test.
    Snackbars::instance().dismiss();

    // Another machine: the same video under another path.
    testing_support::TemporaryPreferences other;
    // Only the id differs: title "Two" and size 20 still match the exported description, so the
    // favorite "/v/2.mkv" comes back as "/w/2.mkv".
    videos = {asset(u"/w/2.mkv"_s, u"Two"_s)};
    sizes = {{u"/w/2.mkv"_s, 20}};
    shown.clear();
    EXPECT_EQ(import(path), QStringList{u"Restored 1 favorites and 0 playlists"_s});
    EXPECT_EQ(FavoritesStore::all(), QStringList{u"/w/2.mkv"_s});
}

// "Show in folder" over a fake host: the host shows the file or its folder, or says it could not.
class BackupShowInFolderTest : public BackupActionsTest {
protected:
    void SetUp() override {
        BackupActionsTest::SetUp();
        // Connects the app side to one end of the messenger pair; the fake host answers at the
        // other end.
        DesktopMedia::init({}, pair.app());
    }
    void TearDown() override {
        BackupActionsTest::TearDown();
        DesktopMedia::resetForTesting();
    }

    engine::LocalMessengerPair pair;
    // Must stay below `pair`: members are built in declaration order, and this one's initialiser
    // uses it.
    testing_support::FakeDesktopHost host{pair.host()};
};

TEST_F(BackupShowInFolderTest, TheExportMessagesActionShowsTheFile) {
    runTask(BackupActions::exportBackup());
    const QString path = QDir(BackupActions::backupFolder())
                             .filePath(BackupActions::backupFileName(QDate::currentDate()));
    // Drops the "Backup saved" text so that the final check sees only messages that follow the
    // action.
    shown.clear();
    Snackbars::instance().takeAction();
    ASSERT_TRUE(testing_support::waitUntil([&] { return !host.revealCalls.isEmpty(); }));
    EXPECT_EQ(host.revealCalls, QStringList{path});
    // Whatever showed it, nothing more is said.
    testing_support::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(BackupShowInFolderTest, SaysSoWhenNeitherFileManagerNorFolderShows) {
    host.revealShows = false;
    runTask(BackupActions::showInFolder(u"/x/vexalune-backup-20260101.json"_s));
    EXPECT_EQ(shown, QStringList{u"Couldn't open the folder"_s});
}

TEST_F(BackupShowInFolderTest, SaysSoWithoutAHost) {
    // Undoes the init from SetUp, then switches desktop media on again, so that the missing host
    // is the one thing that differs.
    DesktopMedia::resetForTesting();
    DesktopMedia::setActiveForTesting(true);
    runTask(BackupActions::showInFolder(u"/x/vexalune-backup-20260101.json"_s));
    EXPECT_EQ(shown, QStringList{u"Couldn't open the folder"_s});
}

// Month 3 and day 7 each take two digits, giving 20260307.
TEST(BackupFileName, IsTheLocalDateWithLeadingZeros) {
    EXPECT_EQ(BackupActions::backupFileName(QDate(2026, 3, 7)), u"vexalune-backup-20260307.json"_s);
}

} // namespace
