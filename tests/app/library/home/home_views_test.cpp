// The home screen's views under the software renderer (offscreen), over a fake library: the
// grid makes delegates only for what is in view, the Videos tab shows its summary line and
// "Continue watching", and the empty states carry their texts and actions.
#include "app/library/home/library_screen_state.h"
#include "app/library/thumbnails/thumbnail_cache.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_route.h"
#include "app/player/player_screen_services.h"
#include "app/player/player_screen_state.h"
#include "app/shell/navigator.h"

#include "support/fake_clock.h"
#include "support/fake_media_player.h"
#include "support/find_item.h"
#include "support/qml_view_helpers.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"
#include "support/temporary_preferences.h"
#include "tests/app/library/fake_library_environment.h"
#include "tests/app/library/test_assets.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

// The software scene graph of Qt 6.4 keeps some image textures (and the pixmaps under them) when
// the window goes, whatever the image's source: a file image shows the same. Only in this
// executable, which renders; the allocations are made by Qt's scene-graph sync.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:QSGTexture::QSGTexture\n"
           "leak:QPixmap::fromImage\n"
           "leak:QImageData::create\n";
}

namespace {

using home_testing::FakeLibraryEnvironment;
using home_testing::video;
using testing_support::waitUntil;

using testing_support::findItem;

// Every visible text of the tree.
void collectTexts(QQuickItem* item, QStringList& texts) {
    if (!item || !item->isVisible()) {
        return;
    }
    const QVariant text = item->property("text");
    if (text.isValid() && item->inherits("QQuickText")) {
        texts << text.toString();
    }
    for (QQuickItem* child : item->childItems()) {
        collectTexts(child, texts);
    }
}

class HomeViews : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    HomeViews() : env(std::make_shared<FakeLibraryEnvironment>()) {
        env->uiTestSet = true;
        LibraryScreenState::setDefaultEnvironmentForTesting(env);
    }
    ~HomeViews() override {
        testing_support::endView(view, std::chrono::milliseconds(300));
        LibraryScreenState::setDefaultEnvironmentForTesting(nullptr);
        ThumbnailCache::resetForTesting();
    }

    void show() {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        testing_support::collectWarnings(view->engine(), warnings);
        view->setSource(QUrl(QStringLiteral("qrc:/home_views/HomeView.qml")));
        ASSERT_TRUE(view->rootObject()) << view->errors().value(0).toString().toStdString();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    QStringList texts() {
        QStringList all;
        collectTexts(view->contentItem(), all);
        return all;
    }

    QQuickItem* grid() { return findItem(view->contentItem(), QStringLiteral("videoGridView")); }

    // Delegates the grid holds (its content item's children, the header included).
    int delegates() {
        QQuickItem* content = grid()->property("contentItem").value<QQuickItem*>();
        return content ? static_cast<int>(content->childItems().size()) : 0;
    }

    // The "Me" section reads its PIN state from the store.
    testing_support::TemporaryPreferences homePreferences;
    std::shared_ptr<FakeLibraryEnvironment> env;
    std::unique_ptr<QQuickView> view;
    QStringList warnings;
};

TEST_F(HomeViews, AGridOf50000VideosMakesDelegatesOnlyForWhatIsInView) {
    QList<MediaAssetPtr> videos;
    for (int i = 0; i < 50000; ++i) {
        videos << video(QStringLiteral("/v/%1.mkv").arg(i), QStringLiteral("Clip %1").arg(i));
    }
    env->library.videos = videos;
    show();
    ASSERT_TRUE(waitUntil([&] { return grid() && grid()->property("count").toInt() == 50000; }));
    QTest::qWait(50);
    EXPECT_LT(delegates(), 120);

    // Scrolled to the end, the grid still holds about one screen of tiles.
    const double end =
        grid()->property("contentHeight").toDouble() - grid()->property("height").toDouble();
    grid()->setProperty("contentY", end);
    QTest::qWait(50);
    EXPECT_LT(delegates(), 120);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(HomeViews, TheVideosTabShowsTheSummaryAndContinueWatching) {
    env->library.videos = {video(QStringLiteral("a"), QStringLiteral("Alpha")),
                           video(QStringLiteral("b"), QStringLiteral("Bravo"))};
    env->library.sizes = {{QStringLiteral("a"), 1048576}};
    RecentEntry entry;
    entry.assetId = QStringLiteral("b");
    entry.pos = 30000;
    entry.dur = 60000;
    env->library.recents = {entry};
    show();
    ASSERT_TRUE(waitUntil([&] { return texts().contains(QStringLiteral("Continue watching")); }));
    EXPECT_TRUE(texts().contains(QString::fromUtf8("2 videos • 1.0 MB")));
    EXPECT_TRUE(texts().contains(QStringLiteral("Alpha")));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(HomeViews, AnEmptyLibraryShowsNoVideosFoundWithRefresh) {
    show();
    ASSERT_TRUE(waitUntil(
        [&] { return texts().contains(QStringLiteral("No videos found on this device")); }));
    EXPECT_TRUE(texts().contains(QStringLiteral("Refresh")));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

// Off screen at the start, the "Me" section is made after the home's first frame; once there it
// shows the library's counts and follows them.
TEST_F(HomeViews, TheMeSectionIsMadeAfterTheStartAndShowsTheLibrarysCounts) {
    env->library.videos = {video(QStringLiteral("a"), QStringLiteral("Alpha")),
                           video(QStringLiteral("b"), QStringLiteral("Bravo"))};
    show();
    QQuickItem* videos = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        videos = findItem(view->contentItem(), QStringLiteral("statVideos"));
        return videos && videos->property("value").toString() == QStringLiteral("2");
    }));
    env->library.videos.append(video(QStringLiteral("c"), QStringLiteral("Charlie")));
    auto* home = view->rootObject()->findChild<LibraryScreenState*>();
    ASSERT_TRUE(home);
    home->reloadLibrary();
    EXPECT_TRUE(waitUntil([&] { return videos->property("value").toString() == u"3"; }));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

// The view menu is made at its first opening; its entries act, and the same menu opens again.
TEST_F(HomeViews, TheViewMenuIsMadeAtItsFirstOpeningAndKept) {
    env->library.videos = {video(QStringLiteral("a"), QStringLiteral("Alpha"))};
    show();
    auto* home = view->rootObject()->findChild<LibraryScreenState*>();
    ASSERT_TRUE(home);
    ASSERT_TRUE(waitUntil([&] { return !home->loading(); }));
    QQuickItem* button = findItem(view->contentItem(), QStringLiteral("viewMenuButton"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->property("menu").value<QObject*>(), nullptr) << "made before it was asked";
    const auto click = [&](QQuickItem* item) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    };
    ASSERT_TRUE(waitUntil([&] { return button->isVisible() && button->width() > 0; }));
    click(button);
    QObject* menu = button->property("menu").value<QObject*>();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }));
    QQuickItem* entry = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry),
                                          Q_ARG(int, 1)));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->property("text").toString(), QStringLiteral("Show as list"));
    ASSERT_FALSE(home->listMode());
    click(entry);
    ASSERT_TRUE(waitUntil([&] { return home->listMode(); }));
    ASSERT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }));

    click(button);
    EXPECT_EQ(button->property("menu").value<QObject*>(), menu);
    ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }));
    EXPECT_EQ(entry->property("text").toString(), QStringLiteral("Show as grid"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(HomeViews, TappingATileOpensThePlayerWithThatVideo) {
    env->library.videos = {video(QStringLiteral("a"), QStringLiteral("Alpha")),
                           video(QStringLiteral("b"), QStringLiteral("Bravo"))};
    show();
    ASSERT_TRUE(waitUntil([&] { return grid() && grid()->property("count").toInt() == 2; }));
    QTest::qWait(50);
    QQuickItem* content = grid()->property("contentItem").value<QQuickItem*>();
    QQuickItem* second = nullptr;
    for (QQuickItem* child : content->childItems()) {
        if (child->property("index").toInt() == 1 && child->property("title").isValid()) {
            second = child;
        }
    }
    ASSERT_TRUE(second);
    const QPointF centre = second->mapToScene(QPointF(second->width() / 2, second->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(waitUntil([&] { return env->played.size() == 1; }));
    EXPECT_EQ(env->played.first().index, 1);
    EXPECT_EQ(env->played.first().options.heroTag, QStringLiteral("all:b"));
}

// The player page on a fake player instead of the application's, with its resume points in a
// preferences store of its own.
struct FakePlayerPage {
    explicit FakePlayerPage(const QString& path) {
        auto fake = std::make_unique<testing_support::FakeMediaPlayer>(&clock);
        fake->addMedia(path, testing_support::FakeMedia{});
        handler = std::make_unique<PlaybackAudioHandler>(std::move(fake), clock.source());
        services.setFullscreen = [](bool) -> QCoro::Task<void> { co_return; };
        services.heroPicture = [](const MediaAsset&) -> std::optional<QByteArray> {
            return std::nullopt;
        };
        services.sidecarSubtitles = [](QString) -> QCoro::Task<QStringList> { co_return {}; };
        services.fileExists = [](QString) -> QCoro::Task<bool> { co_return true; };
        PlayerScreenState::setSharedForTesting(handler.get(), &services);
    }
    ~FakePlayerPage() { PlayerScreenState::setSharedForTesting(nullptr, nullptr); }

    // Pops the page and lets it go before the handler it plays on.
    static void close(QQuickItem* page) {
        QPointer<QQuickItem> shown(page);
        Navigator::instance().pop();
        ASSERT_TRUE(waitUntil([&] { return shown.isNull(); }));
        // Its last player requests (volume, loop, release) finish before the fake player goes.
        QTest::qWait(100);
    }

    testing_support::TemporaryPreferences preferences;
    testing_support::FakeClock clock;
    std::unique_ptr<PlaybackAudioHandler> handler;
    PlayerScreenServices services;
};

PlayerScreenState* screenOf(QQuickItem* page) {
    return page ? page->property("screenState").value<PlayerScreenState*>() : nullptr;
}

TEST_F(HomeViews, APushedPlayerPageShowsOverTheHomeAndItsClosingCompletesThePush) {
    FakePlayerPage player(QStringLiteral("/v/a.mkv"));

    show();
    auto* stack =
        qobject_cast<QQuickItem*>(findItem(view->contentItem(), QStringLiteral("navigator")));
    ASSERT_TRUE(stack);
    ASSERT_TRUE(waitUntil([&] { return Navigator::instance().depth() == 1; }));

    PlayerRoute route({PlayItem::network(QUrl::fromLocalFile(QStringLiteral("/v/a.mkv")))}, 0,
                      false, QStringLiteral("all:/v/a.mkv"));
    bool closed = false;
    auto push = [&]() -> QCoro::Task<void> {
        QVariantMap properties;
        properties.insert(QStringLiteral("route"), QVariant::fromValue(&route));
        const QString page = QStringLiteral("PlayerScreen");
        auto pushed = Navigator::instance().push(page, properties);
        co_await pushed;
        closed = true;
    };
    auto task = push();
    ASSERT_TRUE(waitUntil([&] { return stack->property("depth").toInt() == 2; }));
    EXPECT_EQ(Navigator::instance().depth(), 2);
    auto* page = stack->property("currentItem").value<QQuickItem*>();
    PlayerScreenState* screen = screenOf(page);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->title() == QStringLiteral("a.mkv"); }));
    EXPECT_EQ(screen->queueLength(), 1);
    EXPECT_FALSE(closed);

    ASSERT_NO_FATAL_FAILURE(FakePlayerPage::close(page));
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_EQ(Navigator::instance().depth(), 1);
    testing_support::runTask(std::move(task));
}

// The file named on the command line is there when the home page is made, before the page
// stack's host exists: its player page must still open.
TEST_F(HomeViews, TheLaunchFileOpensThePlayerPageAtStart) {
    FakePlayerPage player(QStringLiteral("/v/launch.mkv"));
    env->launchItem = PlayItem::network(QUrl::fromLocalFile(QStringLiteral("/v/launch.mkv")));
    env->openPlayerPages = true;

    show();
    auto* stack =
        qobject_cast<QQuickItem*>(findItem(view->contentItem(), QStringLiteral("navigator")));
    ASSERT_TRUE(stack);
    ASSERT_TRUE(waitUntil([&] { return stack->property("depth").toInt() == 2; }));
    auto* page = stack->property("currentItem").value<QQuickItem*>();
    PlayerScreenState* screen = screenOf(page);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->title() == QStringLiteral("launch.mkv"); }));

    ASSERT_NO_FATAL_FAILURE(FakePlayerPage::close(page));
    ASSERT_TRUE(waitUntil([&] { return env->played.size() == 1; }));
}

// The launch file's player page comes before the home's content; back from it, the home shows
// its content and its library.
TEST_F(HomeViews, TheLaunchFilesPageComesBeforeTheHomeContentWhichBackShows) {
    FakePlayerPage player(QStringLiteral("/v/launch.mkv"));
    env->launchItem = PlayItem::network(QUrl::fromLocalFile(QStringLiteral("/v/launch.mkv")));
    env->openPlayerPages = true;
    env->launchPicture = std::make_shared<testing_support::Gate>();
    env->library.videos = {video(QStringLiteral("/v/a.mkv"), QStringLiteral("Alpha")),
                           video(QStringLiteral("/v/b.mkv"), QStringLiteral("Bravo")),
                           video(QStringLiteral("/v/c.mkv"), QStringLiteral("Charlie"))};

    show();
    auto* stack =
        qobject_cast<QQuickItem*>(findItem(view->contentItem(), QStringLiteral("navigator")));
    ASSERT_TRUE(stack);
    ASSERT_TRUE(waitUntil([&] { return stack->property("depth").toInt() == 2; }));
    EXPECT_FALSE(findItem(view->contentItem(), QStringLiteral("newButton")))
        << "the home's content was built before the launch item's picture";
    EXPECT_EQ(env->loads, 0);

    auto* page = stack->property("currentItem").value<QQuickItem*>();
    ASSERT_NO_FATAL_FAILURE(FakePlayerPage::close(page));
    ASSERT_TRUE(waitUntil([&] { return stack->property("depth").toInt() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return grid() && grid()->property("count").toInt() == 3; }))
        << "back from the launch page, the home shows its library";
    EXPECT_TRUE(findItem(view->contentItem(), QStringLiteral("newButton")));
    EXPECT_EQ(env->loads, 1);
    // The picture's wait ends too (the program's ends by itself within seconds), so nothing is
    // left waiting when the view goes.
    env->launchPicture->open();
    EXPECT_TRUE(waitUntil([&] { return env->launchPicture->waiting() == 0; }));
}

// Every tile of a grid row is as tall as the row the grid gives it, titles of two lines and the
// size line included, and the tiles with their gaps fill the row from margin to margin.
TEST_F(HomeViews, GridTilesFillTheirRowAndTheirTextFitsTheRowHeight) {
    QList<MediaAssetPtr> videos;
    for (int i = 0; i < 10; ++i) {
        videos << video(QStringLiteral("/v/%1.mkv").arg(i),
                        QStringLiteral("A rather long title %1 that wraps onto a second line and "
                                       "would go on to a third")
                            .arg(i));
        env->library.sizes.insert(QStringLiteral("/v/%1.mkv").arg(i), 734003200);
    }
    env->library.videos = videos;
    show();
    ASSERT_TRUE(waitUntil([&] { return grid() && grid()->property("count").toInt() == 10; }));
    QTest::qWait(50);

    QQuickItem* content = grid()->property("contentItem").value<QQuickItem*>();
    QList<QQuickItem*> firstRow;
    for (QQuickItem* child : content->childItems()) {
        if (child->property("title").isValid() && child->property("index").toInt() < 5) {
            firstRow << child;
        }
    }
    ASSERT_EQ(firstRow.size(), 5);
    const double margin = 12;
    double right = 0;
    for (QQuickItem* tile : firstRow) {
        right = std::max(right, tile->mapToItem(grid(), QPointF(tile->width(), 0)).x());
        // What the tile draws (all but its full-size mouse area) ends within its row.
        double bottom = 0;
        for (QQuickItem* part : tile->childItems()) {
            if (!part->inherits("QQuickMouseArea")) {
                bottom = std::max(bottom, part->y() + part->height());
            }
        }
        EXPECT_GT(bottom, tile->width() * 9 / 16 + 40) << "two title lines and the size line";
        EXPECT_LE(bottom, tile->height() + 0.5);
    }
    EXPECT_NEAR(right, grid()->width() - margin, 1.0);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

} // namespace
