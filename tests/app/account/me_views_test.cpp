// The "Me" section as a user meets it from the home screen's section bar, by clicks, under the
// software renderer: the program's own environment over the real DesktopMedia scanning
// ffmpeg-made clips in a temporary home, the real stores on temporary preferences.
#include "app/account/backup_actions.h"
#include "app/account/pin_actions.h"
#include "app/library/format_bytes.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/stores/favorites_store.h"
#include "app/library/stores/hidden_folders_store.h"
#include "app/library/stores/playlist_store.h"
#include "app/shell/navigator.h"

#include "support/fake_pickers.h"
#include "support/find_item.h"
#include "support/gate.h"
#include "support/run_task.h"
#include "tests/app/library/library_views_fixture.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

// The software scene graph of Qt 6.4 keeps some image textures when the window goes (see
// home_views_test.cpp); only in this executable, which renders.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:QSGTexture::QSGTexture\n"
           "leak:QPixmap::fromImage\n"
           "leak:QImageData::create\n";
}

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testing_support::runTask;
using testing_support::waitUntil;

class MeViews : public library_views::LibraryViews {
protected:
    void TearDown() override {
        PinActions::setAskerForTesting({});
        LibraryViews::TearDown();
    }

    // The home screen with the "Me" section opened from the section bar.
    void showMe() {
        ASSERT_NO_FATAL_FAILURE(show());
        ASSERT_NO_FATAL_FAILURE(clickText(u"Me"_s));
        ASSERT_TRUE(waitUntil([&] { return home_->sectionIndex() == 3; }));
        QTest::qWait(300);
    }
    QQuickItem* page() {
        QQuickItem* stack = item(u"navigator"_s);
        return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
    }
    void settle(int depth) {
        QQuickItem* stack = item(u"navigator"_s);
        ASSERT_TRUE(waitUntil([&] {
            return Navigator::instance().depth() == depth && !stack->property("busy").toBool();
        })) << "depth "
            << depth;
        QTest::qWait(100);
    }
    // Scrolls the list holding the named row so that the row lies in its upper part, then
    // clicks it.
    void clickRow(const QString& name) {
        QQuickItem* row = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (row = item(name)) && row->isVisible(); }))
            << name.toStdString();
        for (QQuickItem* up = row->parentItem(); up != nullptr; up = up->parentItem()) {
            if (up->inherits("QQuickFlickable")) {
                auto* content = up->property("contentItem").value<QQuickItem*>();
                const qreal top = row->mapToItem(content, QPointF(0, 0)).y();
                const qreal maxY =
                    std::max(0.0, up->property("contentHeight").toReal() - up->height());
                up->setProperty("contentY", std::clamp(top - up->height() / 3, 0.0, maxY));
                break;
            }
        }
        ASSERT_NO_FATAL_FAILURE(clickWhenShown(name));
    }
    bool visible(const QString& name) {
        QQuickItem* found = item(name);
        return found != nullptr && found->isVisible();
    }
    QString textOf(const QString& name) {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    QString statOf(const QString& name) {
        QQuickItem* found = item(name);
        return found ? found->property("value").toString() : QString();
    }
};

TEST_F(MeViews, TheSectionShowsTheCardTheFiguresAndTheDesktopRows) {
    ASSERT_NO_FATAL_FAILURE(showMe());
    EXPECT_EQ(textOf(u"accountTitle"_s), u"Not signed in"_s);
    EXPECT_EQ(textOf(u"accountSubtitle"_s), u"Accounts aren't available yet"_s);
    EXPECT_EQ(statOf(u"statVideos"_s), u"3"_s);
    const qint64 bytes = QFileInfo(a_).size() + QFileInfo(b_).size() + QFileInfo(c_).size();
    EXPECT_EQ(statOf(u"statSize"_s), formatBytes(bytes));
    EXPECT_EQ(statOf(u"statPlaylists"_s), QString::number(home_->playlistCount()));
    EXPECT_EQ(statOf(u"statFavorites"_s), u"0"_s);
    for (const QString& row :
         {u"meRecycleBin"_s, u"meTheme"_s, u"meSettings"_s, u"meExportBackup"_s,
          u"meImportBackup"_s, u"meCheckUpdates"_s, u"meLicenses"_s}) {
        EXPECT_TRUE(visible(row)) << row.toStdString();
    }
    EXPECT_FALSE(visible(u"meHiddenFolders"_s));
    // No account road on this build.
    for (const QString& text : {u"Log in"_s, u"Sign up"_s, u"Back up to account"_s, u"Sign out"_s,
                                u"Delete account"_s, u"Change password"_s}) {
        EXPECT_FALSE(shows(text)) << text.toStdString();
    }
    EXPECT_TRUE(warnings_.isEmpty()) << warnings_.join(u'\n').toStdString();
}

// A PIN set in the settings makes "Hidden folders" appear once the settings close, without
// leaving the section.
TEST_F(MeViews, HiddenFoldersAppearAfterAPinIsSetInTheSettings) {
    PinActions::setAskerForTesting(
        [](QString) -> QCoro::Task<std::optional<QString>> { co_return u"2468"_s; });
    ASSERT_NO_FATAL_FAILURE(showMe());
    ASSERT_NO_FATAL_FAILURE(clickRow(u"meSettings"_s));
    ASSERT_NO_FATAL_FAILURE(settle(2));
    ASSERT_NO_FATAL_FAILURE(clickRow(u"setPinRow"_s));
    ASSERT_TRUE(waitUntil([] { return HiddenFoldersStore::hasPin(); }));
    ASSERT_TRUE(waitUntil([&] { return visible(u"hiddenFoldersRow"_s); }));
    EXPECT_FALSE(visible(u"meHiddenFolders"_s)) << "the section reads the PIN when settings close";

    ASSERT_NO_FATAL_FAILURE(clickWhenShown(u"settingsBack"_s));
    ASSERT_NO_FATAL_FAILURE(settle(1));
    ASSERT_TRUE(waitUntil([&] { return visible(u"meHiddenFolders"_s); }));
    EXPECT_EQ(home_->sectionIndex(), 3);
}

TEST_F(MeViews, TheLicencePageNamesTheLibrariesAndTheProgramsLicence) {
    ASSERT_NO_FATAL_FAILURE(showMe());
    ASSERT_NO_FATAL_FAILURE(clickRow(u"meLicenses"_s));
    ASSERT_NO_FATAL_FAILURE(settle(2));
    QQuickItem* mpv = testing_support::findItem(page(), u"license:libmpv"_s);
    ASSERT_TRUE(mpv);
    EXPECT_EQ(mpv->property("subtitle").toString(), u"GPL-3.0-or-later"_s);
    for (const char* name : {"FFmpeg", "Qt 6", "QCoro", "QtKeychain", "cpp-httplib",
                             "JSON for Modern C++", "SQLite"}) {
        EXPECT_TRUE(testing_support::findItem(page(), u"license:"_s + QString::fromUtf8(name)))
            << name;
    }
    EXPECT_TRUE(
        textOf(u"licensesIntro"_s).contains(u"GNU General Public License, version 3 or later"_s));
    QTest::keyClick(view_.get(), Qt::Key_Escape);
    ASSERT_NO_FATAL_FAILURE(settle(1));
}

// A backup exported from the section and imported into a home without those lists brings the
// favourites and the playlist back.
TEST_F(MeViews, AnExportedBackupBringsTheListsBackIntoAnEmptyHome) {
    QTemporaryDir backups;
    BackupActions::setBackupFolderForTesting(backups.path());
    auto pickers = std::make_shared<testing_support::FakePickers>();
    DesktopMedia::setPickersForTesting(pickers);
    ASSERT_NO_FATAL_FAILURE(showMe());
    runTask(FavoritesStore::addAll({a_, c_}));
    const Playlist films = runTask(PlaylistStore::videos().create(u"Films"_s));
    runTask(PlaylistStore::videos().addVideos(films.id, {b_, a_}));

    ASSERT_NO_FATAL_FAILURE(clickRow(u"meExportBackup"_s));
    const QString file =
        QDir(backups.path()).filePath(BackupActions::backupFileName(QDate::currentDate()));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(file); }, 10s));

    // The lists go, as in a fresh home.
    runTask(FavoritesStore::removeAll(FavoritesStore::all()));
    runTask(PlaylistStore::videos().remove(films.id));
    ASSERT_TRUE(FavoritesStore::all().isEmpty());

    pickers->queue(testing_support::FakePickers::chosen(file));
    ASSERT_NO_FATAL_FAILURE(clickRow(u"meImportBackup"_s));
    ASSERT_TRUE(waitUntil([&] { return shows(u"Restored 2 favorites and 1 playlists"_s); }, 10s));
    const QStringList favorites = FavoritesStore::all();
    EXPECT_EQ(QSet<QString>(favorites.cbegin(), favorites.cend()), (QSet<QString>{a_, c_}));
    const QList<Playlist> playlists = PlaylistStore::videos().all();
    ASSERT_EQ(playlists.size(), 1);
    EXPECT_EQ(playlists.front().name, u"Films"_s);
    EXPECT_EQ(playlists.front().items, (QStringList{b_, a_}));
    // The home reloads after the import: the section's figure follows.
    ASSERT_TRUE(waitUntil([&] { return statOf(u"statFavorites"_s) == u"2"_s; }));
    DesktopMedia::setPickersForTesting(nullptr);
    BackupActions::setBackupFolderForTesting(std::nullopt);
}

// A folder removed and added on "Folders on this PC", reached from the section, changes the home
// grid once the settings close.
TEST_F(MeViews, FoldersOnThisPcChangeTheHomeAfterTheSettingsClose) {
    auto pickers = std::make_shared<testing_support::FakePickers>();
    DesktopMedia::setPickersForTesting(pickers);
    ASSERT_NO_FATAL_FAILURE(showMe());
    ASSERT_NO_FATAL_FAILURE(clickRow(u"meSettings"_s));
    ASSERT_NO_FATAL_FAILURE(settle(2));
    ASSERT_NO_FATAL_FAILURE(clickRow(u"foldersOnThisPc"_s));
    ASSERT_NO_FATAL_FAILURE(settle(3));
    const QString videos = at(u"Videos"_s);
    QQuickItem* row = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (row = item(u"videoFolder:"_s + videos)) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(click(testing_support::findItem(row, u"removeFolder"_s)));
    ASSERT_TRUE(waitUntil([&] { return item(u"videoFolder:"_s + videos) == nullptr; }));
    // Only Videos/Beta comes back.
    pickers->queue(testing_support::FakePickers::chosen(at(u"Videos/Beta"_s)));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(u"addVideoFolder"_s));
    ASSERT_TRUE(
        waitUntil([&] { return item(u"videoFolder:"_s + at(u"Videos/Beta"_s)) != nullptr; }));

    QTest::keyClick(view_.get(), Qt::Key_Escape);
    ASSERT_NO_FATAL_FAILURE(settle(2));
    QTest::keyClick(view_.get(), Qt::Key_Escape);
    ASSERT_NO_FATAL_FAILURE(settle(1));
    ASSERT_TRUE(waitUntil([&] { return home_->videoCount() == 1; }, 20s));
    EXPECT_EQ(statOf(u"statVideos"_s), u"1"_s);
    DesktopMedia::setPickersForTesting(nullptr);
}

} // namespace
