// The library's tabs and selection actions as a user meets them, by clicks and keys, under the
// software renderer: the program's own environment over the real DesktopMedia scanning
// ffmpeg-made clips, the host's side of the desktop channel in process (FFmpeg probe, the
// freedesktop trash in a temporary data folder, the file manager on a private bus), and
// temporary preferences.

#include "app/library/home/library_screen_state.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/scan/desktop_media_keys.h"
#include "app/library/stores/favorites_store.h"
#include "app/library/stores/hidden_folders_store.h"
#include "app/library/stores/playlist_store.h"
#include "app/library/stores/recent_store.h"
#include "app/library/thumbnails/thumbnail_cache.h"
#include "app/look/snackbars.h"
#include "app/shell/navigator.h"

#include "host/desktop_channel_host.h"
#include "host/platform/file_manager_reveal.h"
#include "host/platform/system_shell_services.h"

#include "engine/local_messenger_pair.h"

#include "support/case_name.h"
#include "support/fake_shell_services.h"
#include "support/fake_window_control.h"
#include "support/find_item.h"
#include "support/media_fixtures.h"
#include "support/private_bus.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"
#include "tests/app/library/library_views_fixture.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

// Pulls the statically linked QML module into the executable. Without it the linker could leave
// the plugin out, and the module's types would not be found at run time.
Q_IMPORT_QML_PLUGIN(VexalunePlugin)

// The software scene graph of Qt 6.4 keeps some image textures when the window goes (see
// home_views_test.cpp); only in this executable, which renders.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by name, which is why it needs C linkage. Each line
    // hides the leaks whose call stack contains the named function.
    return "leak:QSGTexture::QSGTexture\n"
           "leak:QPixmap::fromImage\n"
           "leak:QImageData::create\n";
}

using namespace std::chrono_literals;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

using library_views::LibraryViews;

// A file manager on the private bus that records what it was asked to show.
class FileManagerRecorder : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public Q_SLOTS:
    // Being a slot, it is exported as a D-Bus method, under the interface name given in
    // Q_CLASSINFO. Its name and its two arguments have to stay as that interface defines them, or
    // a call from the program would not find it.
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

// The real shell, except that "reveal" asks the file manager on the given bus.
class RevealOnBus final : public ShellServices {
public:
    // The callback opens nothing and returns false, so what the recorder sees can only have come
    // over the bus.
    explicit RevealOnBus(QDBusConnection bus)
        : m_reveal(std::move(bus), [](const QUrl&) { return false; }) {}

    std::vector<std::optional<MediaProbe>> probe(const QStringList& paths,
                                                 std::stop_token stop) override {
        return m_system.probe(paths, stop);
    }
    QByteArray thumbnailJpeg(const QString& path, int width, int height,
                             std::stop_token stop) override {
        return m_system.thumbnailJpeg(path, width, height, stop);
    }
    QStringList recycle(const QStringList& paths) override { return m_system.recycle(paths); }
    // The one call that doesn't go to m_system. The callback is moved on, so reporting the result
    // is left to m_reveal.
    void reveal(const QString& path, std::function<void(bool shown)> done) override {
        m_reveal.reveal(path, std::move(done));
    }
    std::vector<std::pair<QString, QString>> knownFolders() override {
        return m_system.knownFolders();
    }

private:
    SystemShellServices m_system;
    FileManagerReveal m_reveal;
};

struct BarCase {
    const char* name;
    int selected;
    // The entries of the More menu in order. They are compared as a whole list, so an extra or
    // misplaced entry fails as well.
    QStringList entries;
};

class SelectionBar : public LibraryViews, public ::testing::WithParamInterface<BarCase> {};

TEST_P(SelectionBar, ARightClickGivesTheBarWithItsControlsAndMoreEntries) {
    ASSERT_NO_FATAL_FAILURE(show());
    // The right click starts the selection with the clicked video in it. From then on a plain
    // click adds a video instead of playing it.
    ASSERT_NO_FATAL_FAILURE(clickTile(QStringLiteral("a_clip.mp4"), Qt::RightButton));
    ASSERT_TRUE(waitUntil([&] { return home_->selecting(); }));
    if (GetParam().selected == 2) {
        ASSERT_NO_FATAL_FAILURE(clickTile(QStringLiteral("c_clip.mp4")));
    }
    ASSERT_TRUE(waitUntil([&] { return home_->selectedCount() == GetParam().selected; }));
    EXPECT_TRUE(shows(QStringLiteral("%1 selected").arg(GetParam().selected)));
    for (const char* button : {"Share", "Delete", "More"}) {
        QQuickItem* found = item(QStringLiteral("selectionControl:") + QString::fromUtf8(button));
        EXPECT_TRUE(found && found->isVisible() && found->isEnabled()) << button;
    }
    // The bar has to lack this control altogether; a disabled one would fail too.
    EXPECT_FALSE(item(QStringLiteral("selectionControl:Move (cut)")));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("selectionControl:More")));
    // Waits for the right number of entries before comparing them, since the menu may still be
    // filling. On a timeout the message lists what was there.
    ASSERT_TRUE(waitUntil([&] { return menuEntries().size() == GetParam().entries.size(); }))
        << menuEntries().join(u',').toStdString();
    EXPECT_EQ(menuEntries(), GetParam().entries);
    EXPECT_TRUE(warnings_.isEmpty()) << warnings_.join(u'\n').toStdString();
}

// Show in folder and Details are offered for one selected video and are gone with two.
INSTANTIATE_TEST_SUITE_P(
    Selected, SelectionBar,
    ::testing::Values(
        BarCase{"One",
                1,
                {QStringLiteral("Select all"), QStringLiteral("Add to playlist"),
                 QStringLiteral("Show in folder"), QStringLiteral("Details")}},
        BarCase{"Two", 2, {QStringLiteral("Select all"), QStringLiteral("Add to playlist")}}),
    testing_support::CaseName{});

TEST_F(LibraryViews, KeepChangesNothingAndDeleteTrashesTheFilesAndEveryTabAndStoreForgetsThem) {
    // Enters all three files in the stores first, so that their absence later means they were
    // forgotten, not that they were never there.
    rememberEverywhere({a_, b_, c_});
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_NO_FATAL_FAILURE(clickTile(QStringLiteral("a_clip.mp4"), Qt::RightButton));
    ASSERT_NO_FATAL_FAILURE(clickTile(QStringLiteral("b_clip.mkv")));
    ASSERT_TRUE(waitUntil([&] { return home_->selectedCount() == 2; }));

    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("selectionControl:Delete")));
    ASSERT_TRUE(
        waitUntil([&] { return shows(QStringLiteral("Move 2 videos to the Trash?")); }));
    EXPECT_TRUE(shows(QStringLiteral("Delete?")));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("dialogAction0"))); // Keep
    // The files are looked at only after the dialog has closed, when the answer has been taken.
    // The selection has to survive it unchanged, so Delete can be pressed again without selecting
    // anew.
    ASSERT_TRUE(waitUntil([&] { return !item(QStringLiteral("dialogAction0")); }));
    EXPECT_TRUE(QFile::exists(a_));
    EXPECT_TRUE(QFile::exists(b_));
    EXPECT_EQ(home_->selected(), (QStringList{a_, b_}));

    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("selectionControl:Delete")));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("dialogAction1"))); // Delete
    // The freedesktop trash keeps trashed files in the folder Trash/files under the data folder,
    // which here belongs to the test.
    const QString trash = at(QStringLiteral("share/Trash/files/"));
    // The longer limit leaves time for moving real files as well as for the library to catch up.
    ASSERT_TRUE(waitUntil([&] { return !home_->selecting() && home_->videoCount() == 1; }, 10s));
    EXPECT_TRUE(QFile::exists(trash + QStringLiteral("a_clip.mp4")));
    EXPECT_TRUE(QFile::exists(trash + QStringLiteral("b_clip.mkv")));
    EXPECT_FALSE(QFile::exists(a_));
    // Neither list gets a wait of its own, so both have to be up to date by the time the selection
    // has ended and one video is left.
    EXPECT_EQ(idsShown(*home_->videosModel()), QStringList{c_});
    EXPECT_EQ(idsShown(*home_->favoritesTab()->videos()), QStringList{c_});
    EXPECT_TRUE(rememberedIn(a_).isEmpty());
    EXPECT_TRUE(rememberedIn(b_).isEmpty());
    // "c" is still remembered in all three places, so the clean-up touched only the deleted files.
    EXPECT_EQ(rememberedIn(c_).size(), 3);

    ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Playlists"), 2));
    // The playlist had three videos and keeps only "c".
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("1 video")); }));
    ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Folders"), 1));
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("Beta")); }));
    // Alpha held just the two deleted clips, so its row goes with them, while Beta still holds
    // "c".
    EXPECT_FALSE(shows(QStringLiteral("Alpha")));
    EXPECT_TRUE(warnings_.isEmpty()) << warnings_.join(u'\n').toStdString();
}

TEST_F(LibraryViews, AShellThatRefusesOneOfThreeSaysCouldntDeleteAllOfThem) {
    auto shell = std::make_shared<testing_support::FakeShellServices>();
    for (const QString& path : {a_, b_, c_}) {
        // The fake shell answers from prepared results, so each file needs one here before the
        // library is shown.
        MediaProbe probe;
        probe.duration = 2000;
        probe.width = 64;
        probe.height = 36;
        shell->probes[path] = probe;
    }
    // Refuses one file of three, so the deletion succeeds only in part and the message has to say
    // so.
    shell->refusedByTrash = {c_};
    ASSERT_NO_FATAL_FAILURE(show(shell));
    ASSERT_NO_FATAL_FAILURE(clickTile(QStringLiteral("a_clip.mp4"), Qt::RightButton));
    ASSERT_NO_FATAL_FAILURE(clickTile(QStringLiteral("b_clip.mkv")));
    ASSERT_NO_FATAL_FAILURE(clickTile(QStringLiteral("c_clip.mp4")));
    ASSERT_TRUE(waitUntil([&] { return home_->selectedCount() == 3; }));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("selectionControl:Delete")));
    ASSERT_TRUE(
        waitUntil([&] { return shows(QStringLiteral("Move 3 videos to the Trash?")); }));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("dialogAction1")));
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("Couldn't delete all of them")); }));
    // The paths go to the shell in a single batch, and the refused one isn't tried again.
    ASSERT_EQ(shell->recycleCalls().size(), 1u);
    EXPECT_EQ(shell->recycleCalls().front(), (QStringList{a_, b_, c_}));
}

TEST_F(LibraryViews, ShowInFolderAsksTheFileManagerToShowTheFile) {
    testing_support::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    // Two named connections to the same bus: "fm" plays the file manager and "app" is the
    // program's side. The names are needed again at the end to close them.
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fm"));
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("app"));
    FileManagerRecorder manager;
    // The service and its object are registered before the views appear, so the request finds
    // somebody to answer it.
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_NO_FATAL_FAILURE(show(std::make_shared<RevealOnBus>(client)));

    ASSERT_NO_FATAL_FAILURE(clickTile(QStringLiteral("b_clip.mkv"), Qt::RightButton));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("selectionControl:More")));
    ASSERT_NO_FATAL_FAILURE(clickMenuEntry(QStringLiteral("Show in folder")));
    EXPECT_TRUE(waitUntil([&] { return !manager.shown.isEmpty(); }, 5s));
    // The file manager is given URIs, not paths, so the expected value is the fully encoded file
    // URL.
    EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(b_).toString(QUrl::FullyEncoded)});

    // The order matters: the view, the host and the shell go first, because the shell works over
    // the "app" connection. Only then are the connections closed, while the private bus, a local
    // of this test, is still running.
    view_.reset();
    host_.reset();
    shell_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("fm"));
    QDBusConnection::disconnectFromBus(QStringLiteral("app"));
}

TEST_F(LibraryViews, ShareLeavesTheFilesOnTheClipboardInLibraryOrderAndKeepsTheSelection) {
    ASSERT_NO_FATAL_FAILURE(show());
    // "c" is selected before "a", so a clipboard holding "a" and then "c" can't be following the
    // order of the clicks.
    ASSERT_NO_FATAL_FAILURE(clickTile(QStringLiteral("c_clip.mp4"), Qt::RightButton));
    ASSERT_NO_FATAL_FAILURE(clickTile(QStringLiteral("a_clip.mp4")));
    ASSERT_TRUE(waitUntil([&] { return home_->selectedCount() == 2; }));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("selectionControl:Share")));
    ASSERT_TRUE(waitUntil([&] {
        // Fetched anew on each try, because the clipboard may replace its data object when its
        // content changes.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->urls().size() == 2;
    }));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls(),
              (QList<QUrl>{QUrl::fromLocalFile(a_), QUrl::fromLocalFile(c_)}));
    ASSERT_TRUE(waitUntil([&] { return Snackbars::instance().text().startsWith(u"Copied"); }));
    // Sharing leaves the selection on, unlike deleting or adding to a playlist, which both end it.
    EXPECT_TRUE(home_->selecting());
}

TEST_F(LibraryViews, AddingToANewPlaylistSaysSoAndThePlaylistsTabCountsTheVideos) {
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_NO_FATAL_FAILURE(clickTile(QStringLiteral("a_clip.mp4"), Qt::RightButton));
    ASSERT_NO_FATAL_FAILURE(clickTile(QStringLiteral("c_clip.mp4")));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("selectionControl:More")));
    ASSERT_NO_FATAL_FAILURE(clickMenuEntry(QStringLiteral("Add to playlist")));
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("Add to which playlist?")); }));
    QTest::qWait(300);
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("choiceLeading"))); // New playlist
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("promptField")));
    EXPECT_TRUE(shows(QStringLiteral("New playlist")));
    type(QStringLiteral("Trip"));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("promptAction")));
    // The message carries the number of videos added and the name as it was typed.
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("Added 2 to \"Trip\"")); }));
    ASSERT_TRUE(waitUntil([&] { return !home_->selecting(); }));

    ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Playlists"), 2));
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("2 videos")); }));
    EXPECT_TRUE(shows(QStringLiteral("Trip")));
    EXPECT_TRUE(warnings_.isEmpty()) << warnings_.join(u'\n').toStdString();
}

TEST_F(LibraryViews, RenamingAPlaylistToNothingKeepsThePromptWithEnterAName) {
    // Created before the views appear, so that the tab finds it. The id is kept to look the
    // playlist up after the prompt, whatever its name is by then.
    const QString id = runTask(PlaylistStore::videos().create(QStringLiteral("Trips"))).id;
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Playlists"), 2));
    QQuickItem* row = nullptr;
    // The single = is meant: the wait goes on until item() finds something, and row then holds it.
    ASSERT_TRUE(waitUntil([&] { return (row = item(QStringLiteral("playlistRow:Trips"))); }));
    QQuickItem* more = testing_support::findItem(row, QStringLiteral("rowMore"));
    ASSERT_NO_FATAL_FAILURE(click(more));
    ASSERT_NO_FATAL_FAILURE(clickMenuEntry(QStringLiteral("Rename")));

    QQuickItem* field = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (field = item(QStringLiteral("promptField"))); }));
    ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
    // The prompt opens with the whole old name selected, so the one Backspace below is enough to
    // empty the field.
    EXPECT_EQ(field->property("selectedText").toString(), QStringLiteral("Trips"));
    EXPECT_TRUE(shows(QStringLiteral("Rename")));
    EXPECT_TRUE(shows(QStringLiteral("Save")));
    QTest::keyClick(view_.get(), Qt::Key_Backspace);
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("promptAction")));
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("Enter a name")); }));
    // The prompt is expected to stay, which gives no change to wait for; the pause allows a prompt
    // that closes wrongly the time to go.
    QTest::qWait(100);
    EXPECT_TRUE(item(QStringLiteral("promptField"))) << "the prompt stays open";
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("promptCancel")));
    ASSERT_TRUE(waitUntil([&] { return !item(QStringLiteral("promptField")); }));
    EXPECT_EQ(PlaylistStore::videos().byId(id)->name, QStringLiteral("Trips"));
}

TEST_F(LibraryViews, HidingWithoutAPinShowsALastingMessageWhoseActionOpensTheSettings) {
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Folders"), 1));
    // No PIN has been set in this test, so the right click leads to a message instead of the
    // question about hiding.
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("folderRow:Alpha"), Qt::RightButton));
    ASSERT_TRUE(waitUntil(
        [&] { return shows(QStringLiteral("Set a PIN in Settings first to hide a folder")); }));
    EXPECT_TRUE(Snackbars::instance().lasting());
    EXPECT_TRUE(shows(QStringLiteral("Set PIN")));
    // The folder must not be hidden before there is a PIN.
    EXPECT_TRUE(HiddenFoldersStore::hiddenFolderIds().isEmpty());
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("snackbarAction")));
    // Depth 1 is the home alone, and 2 is the home with the settings page on top.
    ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 2; }));
    EXPECT_FALSE(Snackbars::instance().lasting());
    QQuickItem* stack = item(QStringLiteral("navigator"));
    // Escape is sent only once the navigator no longer reports itself busy, so that the key
    // reaches a page that has settled.
    ASSERT_TRUE(waitUntil([&] { return !stack->property("busy").toBool(); }));
    QTest::keyClick(view_.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 1; }));
}

TEST_F(LibraryViews, WithAPinCancelKeepsTheFolderAndHideRemovesItsVideosEverywhere) {
    runTask(HiddenFoldersStore::setPin(QStringLiteral("2468")));
    // "a" lies in Alpha and "c" doesn't, so hiding Alpha has to take one favourite from the tab
    // and leave the other.
    runTask(FavoritesStore::addAll({a_, c_}));
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Folders"), 1));
    // The numbers are those of the dialog's buttons: 0 is Cancel and 1 is Hide. Cancel has to come
    // first, because the second round needs the folder to be there still.
    for (int answer : {0, 1}) {
        QQuickItem* row = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (row = item(QStringLiteral("folderRow:Alpha"))); }));
        ASSERT_NO_FATAL_FAILURE(click(testing_support::findItem(row, QStringLiteral("rowMore"))));
        ASSERT_NO_FATAL_FAILURE(clickMenuEntry(QStringLiteral("Hide")));
        ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("Hide folder?")); }));
        ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("dialogAction%1").arg(answer)));
        ASSERT_TRUE(waitUntil([&] { return !shows(QStringLiteral("Hide folder?")); }));
        if (answer == 0) {
            QTest::qWait(100);
            EXPECT_TRUE(shows(QStringLiteral("Alpha"))) << "Cancel keeps the folder";
            EXPECT_EQ(home_->videoCount(), 3);
        }
    }
    // Two of the three clips lie in Alpha, so hiding it leaves one.
    ASSERT_TRUE(waitUntil([&] { return home_->videoCount() == 1; }));
    EXPECT_FALSE(shows(QStringLiteral("Alpha")));
    EXPECT_EQ(idsShown(*home_->videosModel()), QStringList{c_});
    EXPECT_EQ(idsShown(*home_->favoritesTab()->videos()), QStringList{c_});
    // A hidden folder is stored under its path on disk, with no slash at the end.
    EXPECT_EQ(HiddenFoldersStore::hiddenFolderIds(),
              QStringList{at(QStringLiteral("Videos/Alpha"))});
}

TEST_F(LibraryViews, EscapeEndsTheSelectionFirstThenTheSearch) {
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(QStringLiteral("searchButton")));
    ASSERT_TRUE(waitUntil([&] { return home_->searching(); }));
    type(QStringLiteral("clip.mp4"));
    // The text is part of a_clip.mp4 and c_clip.mp4 but not of b_clip.mkv, hence two rows.
    ASSERT_TRUE(waitUntil([&] { return home_->videosModel()->count() == 2; }));
    ASSERT_NO_FATAL_FAILURE(clickTile(QStringLiteral("c_clip.mp4"), Qt::RightButton));
    ASSERT_TRUE(waitUntil([&] { return home_->selecting(); }));

    // The first Escape may end only the selection. The search stays open with its text, so the
    // filtered list isn't lost.
    QTest::keyClick(view_.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !home_->selecting(); }));
    EXPECT_TRUE(home_->searching());
    EXPECT_EQ(home_->searchText(), QStringLiteral("clip.mp4"));
    // With no selection left, the same key now closes the search, and all three videos are listed
    // again.
    QTest::keyClick(view_.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !home_->searching(); }));
    EXPECT_EQ(home_->videosModel()->count(), 3);
}

} // namespace

#include "library_views_test.moc"
