// The music section as a user meets it, by clicks, keys and drags on the real QML over the real
// music library (ffmpeg-made songs, the real desktop scan and host side, the freedesktop trash
// in a temporary data folder): the tabs, the search, a group screen, a playlist reordered by a
// drag, a song deleted to the trash. With MUSIC_SHOTS set to a folder, the views are saved there
// as pictures.

#include "app/l10n/app_strings.h"
#include "app/library/stores/playlist_store.h"
#include "app/look/snackbars.h"
#include "app/music/music_group_screen_state.h"
#include "app/music/music_playlist_screen_state.h"
#include "app/music/music_tab_state.h"

#include "music_screens_fixture.h"
#include "qt_print.h"

#include "support/find_item.h"
#include "support/software_scene_graph.h"
#include "support/stack_rest.h"

#include <QFile>
#include <QImage>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickView>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <gmock/gmock.h>

namespace music_test {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing_support::runTask;
using testing_support::waitUntil;

// Every visible text of the tree.
void collectTexts(QQuickItem* item, QStringList& texts) {
    if (!item || !item->isVisible()) {
        return;
    }
    if (item->inherits("QQuickText")) {
        texts << item->property("text").toString();
    }
    for (QQuickItem* child : item->childItems()) {
        collectTexts(child, texts);
    }
}

class MusicViewsTest : public MusicShownTest {
protected:
    // Shows the music section and waits for its first load (of that many songs).
    void show(int songs = 6) { showView(u"qrc:/music_views/MusicView.qml"_s, songs); }

    QStringList texts() {
        QStringList all;
        collectTexts(content(), all);
        return all;
    }
    bool shows(const QString& text) { return texts().contains(text); }

    void clickNamed(const QString& name) {
        // Also waits for a sheet, dialog or tab sliding in to bring the item inside the window
        // and to come to rest there (a frame later it stands where it stood): on a loaded
        // machine the slide can outlast a fixed pause, and a click on the way misses.
        const auto inside = [&](QPointF at) {
            return at.x() >= 0 && at.y() >= 0 && at.x() < view_->width() &&
                   at.y() < view_->height();
        };
        QPointer<QQuickItem> found;
        ASSERT_TRUE(waitUntil([&] {
            found = item(name);
            if (!found || !found->isVisible() || !found->isEnabled() || !inside(centre(found))) {
                return false;
            }
            const QPointF before = centre(found);
            settle(1);
            return found && centre(found) == before;
        })) << name.toStdString();
        click(found);
    }
    // A visible item of the class showing the text.
    QQuickItem* withText(QQuickItem* from, const char* className, const QString& text) {
        if (!from || !from->isVisible()) {
            return nullptr;
        }
        if (from->inherits(className) && from->property("text") == text) {
            return from;
        }
        for (QQuickItem* child : from->childItems()) {
            if (QQuickItem* found = withText(child, className, text)) {
                return found;
            }
        }
        return nullptr;
    }
    void clickMenuEntry(const QString& name) {
        QQuickItem* found = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            found = item(name);
            return found && found->isVisible();
        })) << name.toStdString();
        QTest::qWait(250); // the menu's opening transition
        click(found);
    }
    void type(const QString& text) {
        for (const QChar c : text) {
            QTest::keyClick(view_.get(), c.toLatin1());
        }
    }
    void escape() {
        QTest::keyClick(view_.get(), Qt::Key_Escape);
        QTest::qWait(50);
    }
    QStringList idsOf(const QStringList& wanted) const {
        QStringList ids;
        for (const QString& title : wanted) {
            for (const MediaAssetPtr& asset : library_.allSongs()) {
                if (library_.titleOf(*asset) == title) {
                    ids.append(asset->id);
                }
            }
        }
        return ids;
    }
};

TEST_F(MusicViewsTest, TheTabsShowTheSongsAlbumsAndGroupsAndATapPlays) {
    ASSERT_NO_FATAL_FAILURE(show());
    for (const QString& title : {u"First"_s, u"Duet"_s, u"Lone"_s}) {
        EXPECT_TRUE(shows(title)) << title.toStdString();
    }
    EXPECT_TRUE(shows(u"Ann • 00:31"_s));
    snap(u"songs"_s);

    QQuickItem* row = withText(content(), "QQuickText", u"Duet"_s);
    ASSERT_TRUE(row);
    click(row);
    ASSERT_TRUE(waitUntil([&] { return controller_.starts.size() == 1; }));
    EXPECT_EQ(controller_.starts[0].ids.value(controller_.starts[0].index), idsOf({u"Duet"_s})[0]);
    ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 2; }));
    Navigator::instance().pop(); // the music player's page
    ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 1; }));
    ASSERT_TRUE(testing_support::waitForStackRest(content()));

    ASSERT_NO_FATAL_FAILURE(clickNamed(u"musicTab:1"_s));
    ASSERT_TRUE(waitUntil([&] { return tab_->tab() == MusicTabState::Albums; }));
    QTest::qWait(400);
    EXPECT_TRUE(shows(u"Leaves"_s));
    EXPECT_TRUE(shows(u"Ann • 3 songs"_s));
    snap(u"albums"_s);

    ASSERT_NO_FATAL_FAILURE(clickNamed(u"musicTab:2"_s));
    QTest::qWait(400);
    EXPECT_TRUE(shows(u"Bob"_s));
    EXPECT_TRUE(shows(u"4 songs"_s)); // Ann: First, Second, Third, Lone
    EXPECT_THAT(warnings_, ::testing::IsEmpty());
}

TEST_F(MusicViewsTest, SearchShowsGroupsAndSongsAndBackClosesIt) {
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"musicSearchButton"_s));
    ASSERT_TRUE(waitUntil([&] { return tab_->searching(); }));
    ASSERT_NO_FATAL_FAILURE(settle());
    type(u"bob"_s);
    ASSERT_TRUE(waitUntil([&] { return tab_->showResults(); }));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_TRUE(shows(u"Artists"_s));
    EXPECT_TRUE(shows(u"Songs"_s));
    EXPECT_FALSE(shows(u"Albums"_s));
    EXPECT_TRUE(shows(u"Duet"_s));
    EXPECT_FALSE(shows(u"First"_s));

    // The home screen asks the section about the back key.
    bool handled = false;
    QMetaObject::invokeMethod(item(u"musicTab"_s), "handleBack", Q_RETURN_ARG(bool, handled));
    EXPECT_TRUE(handled);
    EXPECT_FALSE(tab_->searching());
    EXPECT_THAT(warnings_, ::testing::IsEmpty());
}

TEST_F(MusicViewsTest, AnAlbumScreenShowsItsHeaderAndBackLeavesIt) {
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"musicTab:1"_s));
    QTest::qWait(400);
    QQuickItem* tile = nullptr;
    for (int i = 0; i < tab_->albums()->count(); ++i) {
        if (tab_->albums()->at(i)->name == u"Leaves") {
            tile = item(u"albumTile:"_s + QString::number(i));
        }
    }
    ASSERT_TRUE(tile);
    click(tile);
    ASSERT_TRUE(waitUntil([&] { return pageState<MusicGroupScreenState>() != nullptr; }));
    MusicGroupScreenState* screen = pageState<MusicGroupScreenState>();
    ASSERT_TRUE(waitUntil([&] { return screen->songs()->count() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return !item(u"navigator"_s)->property("busy").toBool(); }));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_TRUE(shows(u"3 songs • 01:33"_s));
    snap(u"group"_s);

    // A long press (here the right button) selects; back clears the selection, then leaves.
    QQuickItem* first = withText(onPage(u"songList"_s), "QQuickText", u"First"_s);
    ASSERT_TRUE(first);
    QTest::mouseClick(view_.get(), Qt::RightButton, {}, centre(first).toPoint());
    ASSERT_TRUE(waitUntil([&] { return screen->selection()->active(); }));
    snap(u"group-selection"_s);
    escape();
    EXPECT_FALSE(screen->selection()->active());
    EXPECT_EQ(Navigator::instance().depth(), 2);
    escape();
    ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 1; }));
    EXPECT_THAT(warnings_, ::testing::IsEmpty());
}

TEST_F(MusicViewsTest, APlaylistIsReorderedByADragOfItsHandle) {
    ASSERT_NO_FATAL_FAILURE(show());
    const QStringList songs = idsOf({u"First"_s, u"Second"_s, u"Duet"_s});
    const Playlist made = runTask(PlaylistStore::music().create(u"Trip"_s), 10s);
    runTask(PlaylistStore::music().setOrder(made.id, songs), 10s);
    library_.reloadPlaylists();
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"musicTab:5"_s));
    QTest::qWait(400);
    EXPECT_TRUE(shows(u"3 songs"_s));
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"musicPlaylist:0"_s));
    ASSERT_TRUE(waitUntil([&] { return pageState<MusicPlaylistScreenState>() != nullptr; }));
    MusicPlaylistScreenState* screen = pageState<MusicPlaylistScreenState>();
    ASSERT_TRUE(waitUntil([&] { return screen->songs()->count() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return !item(u"navigator"_s)->property("busy").toBool(); }));
    ASSERT_NO_FATAL_FAILURE(settle());
    const auto stored = [&] { return library_.playlist(made.id)->items; };

    // First down below Duet.
    QQuickItem* handle = onPage(u"dragHandle:0"_s);
    QQuickItem* last = onPage(u"playlistSong:Duet"_s);
    ASSERT_TRUE(handle && last);
    snap(u"playlist"_s);
    drag(centre(handle), last->mapToScene(QPointF(last->width() - 40, last->height() * 0.75)));
    ASSERT_TRUE(waitUntil([&] {
        return stored() == QStringList({songs[1], songs[2], songs[0]});
    })) << stored().join(u',').toStdString();
    EXPECT_EQ(screen->songs()->ids(), stored());
    EXPECT_THAT(warnings_, ::testing::IsEmpty());
}

TEST_F(MusicViewsTest, DeletingASongFromItsMenuSendsItToTheTrash) {
    ASSERT_NO_FATAL_FAILURE(show());
    const QString duet = idsOf({u"Duet"_s})[0];
    int row = tab_->songs()->ids().indexOf(duet);
    ASSERT_GE(row, 0);
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"songMenu:"_s + QString::number(row)));
    snap(u"song-menu"_s);
    ASSERT_NO_FATAL_FAILURE(clickMenuEntry(u"songMenu:delete"_s));
    // The dialog's second button, "Delete".
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"dialogAction1"_s));
    ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(duet); }, 10s));
    EXPECT_TRUE(QFileInfo::exists(at(u"share/Trash/files/duo.mp3"_s)));
    ASSERT_TRUE(waitUntil([&] { return tab_->songs()->count() == 5; }, 10s));
    EXPECT_FALSE(tab_->songs()->ids().contains(duet));
    EXPECT_THAT(warnings_, ::testing::IsEmpty());
}

TEST_F(MusicViewsTest, TheMoreMenuSortSheetFolderDialogAndNewPlaylistWorkByClicks) {
    ASSERT_NO_FATAL_FAILURE(show());
    // The sort sheet: the longest first (all songs are as long: the order by title stays).
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"musicSortButton"_s));
    QTest::qWait(400); // the sheet slides in
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"pick:"_s + u"Duration (longest first)"_s));
    ASSERT_TRUE(waitUntil([&] { return library_.sort() == MusicSort::durationLongest; }));

    // A folder left out from the Folders tab, then shown again from the dialog.
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"musicTab:4"_s));
    QTest::qWait(400);
    int row = -1;
    for (int i = 0; i < tab_->folders()->count(); ++i) {
        if (tab_->folders()->at(i)->name == u"Guests") {
            row = i;
        }
    }
    ASSERT_GE(row, 0);
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"folderMenu:"_s + QString::number(row)));
    ASSERT_NO_FATAL_FAILURE(clickMenuEntry(u"leaveFolderOut"_s));
    ASSERT_TRUE(waitUntil([&] { return tab_->songs()->count() == 5; }));
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"musicMoreButton"_s));
    ASSERT_NO_FATAL_FAILURE(clickMenuEntry(u"excludedFolders"_s));
    QTest::qWait(400); // the dialog's entrance
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"showFolder:0"_s));
    ASSERT_TRUE(waitUntil([&] { return tab_->songs()->count() == 6; }));
    EXPECT_TRUE(shows(AppStrings::current().hiddenMusicFolders(0)));
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"dialogAction0"_s));
    QTest::qWait(400); // the dialog's exit

    // A new playlist from the Playlists tab's button.
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"musicTab:5"_s));
    ASSERT_TRUE(waitUntil([&] { return tab_->tab() == MusicTabState::Playlists; }));
    QTest::qWait(400);
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"newMusicPlaylist"_s));
    QTest::qWait(400);
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"promptField"_s));
    type(u"Road"_s);
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"promptAction"_s));
    ASSERT_TRUE(waitUntil([&] { return tab_->playlists()->count() == 1; }));
    EXPECT_EQ(library_.playlists().value(0).name, u"Road"_s);
    EXPECT_THAT(warnings_, ::testing::IsEmpty());
}

TEST_F(MusicViewsTest, APlaylistIsRenamedAndDeletedFromItsMenu) {
    ASSERT_NO_FATAL_FAILURE(show());
    const Playlist made = runTask(PlaylistStore::music().create(u"Trip"_s), 10s);
    library_.reloadPlaylists();
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"musicTab:5"_s));
    ASSERT_TRUE(waitUntil([&] { return tab_->tab() == MusicTabState::Playlists; }));
    QTest::qWait(400);

    ASSERT_NO_FATAL_FAILURE(clickNamed(u"playlistMenu:0"_s));
    ASSERT_NO_FATAL_FAILURE(clickMenuEntry(u"renamePlaylist"_s));
    QTest::qWait(400);
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"promptField"_s));
    // The old name is selected, so typing replaces it.
    QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
    type(u"Road"_s);
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"promptAction"_s));
    ASSERT_TRUE(waitUntil([&] { return library_.playlist(made.id)->name == u"Road"; }))
        << library_.playlist(made.id)->name.toStdString();
    QTest::qWait(400);

    ASSERT_NO_FATAL_FAILURE(clickNamed(u"playlistMenu:0"_s));
    ASSERT_NO_FATAL_FAILURE(clickMenuEntry(u"deletePlaylist"_s));
    QTest::qWait(400);
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"dialogAction1"_s));
    ASSERT_TRUE(waitUntil([&] { return library_.playlists().isEmpty(); }));
    EXPECT_EQ(tab_->playlists()->count(), 0);
    EXPECT_THAT(warnings_, ::testing::IsEmpty());
}

TEST_F(MusicViewsTest, ACoverShowsTheSongsEmbeddedPicture) {
    // A copy of First with a blue picture inside, under Art/.
    const QString picture = at(u"cover.png"_s);
    QImage blue(64, 64, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(picture));
    QDir().mkpath(song(u"Art"_s));
    const QString withArt = song(u"Art/pictured.mp3"_s);
    ASSERT_FALSE(testing_support::MediaFixtures(song(u"Art"_s))
                     .coveredMp3(u"pictured.mp3"_s, song(u"Leaves/01.mp3"_s), picture,
                                 {u"-metadata"_s, u"title=Pictured"_s})
                     .isEmpty());
    ASSERT_NO_FATAL_FAILURE(show(7));
    const int row = tab_->songs()->ids().indexOf(withArt);
    ASSERT_GE(row, 0);
    const auto coverShown = [&] {
        QList<QQuickItem*> covers;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (at->objectName() == u"coverArt" && at->isVisible()) {
                covers.append(at);
            }
            for (QQuickItem* child : at->childItems()) {
                walk(child);
            }
        };
        walk(content());
        return std::count_if(covers.cbegin(), covers.cend(), [](QQuickItem* image) {
            return image->property("status").toInt() == 1 /* Image.Ready */ &&
                   image->implicitWidth() > 0;
        });
    };
    // Only the pictured song has art: one cover shows, the others keep their placeholder.
    ASSERT_TRUE(waitUntil([&] { return coverShown() == 1; }, 20s));
    QTest::qWait(300);
    EXPECT_EQ(coverShown(), 1);
    // A row's cover comes with its corners rounded in the picture itself: blue inside, the
    // row's background at a corner, whatever draws the window.
    QQuickItem* art = nullptr;
    std::function<void(QQuickItem*)> find = [&](QQuickItem* at) {
        if (at->objectName() == u"coverArt" && at->isVisible() && at->implicitWidth() > 0) {
            art = at;
        }
        for (QQuickItem* child : at->childItems()) {
            find(child);
        }
    };
    find(content());
    ASSERT_NE(art, nullptr);
    const QImage window = view_->grabWindow();
    const QRectF box = art->mapRectToScene(art->boundingRect());
    const qreal scale = window.width() / qreal(view_->width());
    // Blue within what the picture's JPEG keeps of it.
    const auto blueAt = [&](QPointF at) {
        const QColor c = window.pixelColor((at * scale).toPoint());
        return c.blue() > 200 && c.red() < 60 && c.green() < 60;
    };
    EXPECT_TRUE(blueAt(box.center()));
    EXPECT_FALSE(blueAt(box.topLeft() + QPointF(1, 1)));
    EXPECT_FALSE(blueAt(box.bottomRight() - QPointF(2, 2)));
    EXPECT_TRUE(blueAt(box.topLeft() + QPointF(8, 8))); // inside the rounding
    snap(u"cover"_s);

    // The album grid's covers, which change size with the window, are rounded by a shader on a
    // GPU: at least the shader file it names must be one the program holds, or no cover shows
    // there at all.
    ASSERT_NO_FATAL_FAILURE(clickNamed(u"musicTab:1"_s));
    ASSERT_TRUE(waitUntil([&] { return item(u"coverRounding"_s) != nullptr; }));
    const QUrl shader = item(u"coverRounding"_s)->property("fragmentShader").toUrl();
    EXPECT_TRUE(QFile::exists(u":"_s + shader.path())) << qPrintable(shader.toString());
    EXPECT_THAT(warnings_, ::testing::IsEmpty());
}

} // namespace
} // namespace music_test
