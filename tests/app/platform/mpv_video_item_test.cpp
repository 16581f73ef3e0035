// The video item on a real X server (xvfb) with Mesa: libmpv's OpenGL render API draws the
// player's picture, and quitting in either order neither hangs nor crashes.
#include "app/platform/media_player.h"
#include "app/platform/mpv_core.h"
#include "app/platform/mpv_video_item.h"
#include "tests/support/player_media_fixtures.h"
#include "tests/support/run_task.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(VexalunePlugin)

#if defined(__SANITIZE_ADDRESS__)
// Mesa unloads its drivers before LeakSanitizer looks, so their small leaks at exit cannot be told
// by library name; this rendering test runs without leak detection (the logic tests keep it).
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

using namespace std::chrono_literals;
using testing_support::PlayerMediaFixtures;
using testing_support::runTask;
using testing_support::waitUntil;

namespace {

class MpvVideoItemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL); }

    void SetUp() override {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Vexalune\n"
                          "Window { width: 320; height: 240; visible: true; color: \"black\"\n"
                          "  MpvVideoItem { objectName: \"video\"; anchors.fill: parent } }",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_NE(window, nullptr) << component.errorString().toStdString();
        video = window->findChild<MpvVideoItem*>(QStringLiteral("video"));
        ASSERT_NE(video, nullptr);
    }

    void TearDown() override {
        window.reset();
        engine.reset();
        player.reset();
    }

    // The colour at a point of the window as shown.
    QColor shown(int x, int y) { return window->grabWindow().pixelColor(x, y); }

    static bool isRed(const QColor& c) { return c.red() > 200 && c.green() < 70 && c.blue() < 70; }
    static bool isBlue(const QColor& c) { return c.blue() > 200 && c.red() < 70 && c.green() < 70; }

    std::unique_ptr<MediaPlayer> player =
        std::make_unique<MediaPlayer>(MediaPlayerConfig{.vo = QStringLiteral("libmpv"), .ao = {}});
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    MpvVideoItem* video = nullptr;
};

TEST_F(MpvVideoItemTest, DrawsARedClipAsRedPixelsTheRightWayUp) {
    video->setPlayer(player.get());
    runTask(player->open(PlayerMediaFixtures::instance().redOverBlueClip(3)));
    ASSERT_TRUE(waitUntil([&] { return video->framesRendered() > 5; }, 10s));
    ASSERT_TRUE(waitUntil([&] { return isRed(shown(160, 40)); }, 5s))
        << shown(160, 40).name().toStdString();
    EXPECT_TRUE(isBlue(shown(160, 200))) << shown(160, 200).name().toStdString();
}

TEST_F(MpvVideoItemTest, CountsAsVideoFramesOnlyTheFramesThatDrawANewPicture) {
    video->setPlayer(player.get());
    // Redraws with no file: the window draws, but no video picture.
    for (int i = 0; i < 5; ++i) {
        const int drawn = video->framesRendered();
        video->update();
        ASSERT_TRUE(waitUntil([&] { return video->framesRendered() > drawn; }, 5s));
    }
    EXPECT_EQ(video->videoFramesRendered(), 0);

    runTask(player->open(PlayerMediaFixtures::instance().redClip(3),
                         OpenOptions{.start = {}, .headers = {}, .play = false}));
    ASSERT_TRUE(waitUntil([&] { return video->videoFramesRendered() > 0; }, 10s));
    EXPECT_TRUE(waitUntil([&] { return isRed(shown(160, 120)); }, 5s));
    // Paused: redraws of the window show the same picture and count as no new one.
    waitUntil([] { return false; }, 200ms);
    const int pictures = video->videoFramesRendered();
    const int drawn = video->framesRendered();
    for (int i = 0; i < 5; ++i) {
        const int before = video->framesRendered();
        video->update();
        ASSERT_TRUE(waitUntil([&] { return video->framesRendered() > before; }, 5s));
    }
    EXPECT_GT(video->framesRendered(), drawn);
    EXPECT_EQ(video->videoFramesRendered(), pictures);
}

TEST_F(MpvVideoItemTest, QmlBindsThePlayerProperty) {
    QQmlComponent component(engine.get());
    component.setData("import QtQuick\nimport Vexalune\n"
                      "MpvVideoItem { property QtObject source; player: source }",
                      QUrl());
    std::unique_ptr<QObject> bound(component.createWithInitialProperties(
        {{QStringLiteral("source"), QVariant::fromValue<QObject*>(player.get())}}));
    ASSERT_NE(bound, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(qobject_cast<MpvVideoItem*>(bound.get())->player(), player.get());
}

TEST_F(MpvVideoItemTest, AnItemOpenedBeforeTheItemExistedGetsItsVideoOnceItDoes) {
    runTask(player->open(PlayerMediaFixtures::instance().redClip(3)));
    ASSERT_TRUE(waitUntil([&] { return player->state().position > 300ms; }));
    video->setPlayer(player.get());
    ASSERT_TRUE(waitUntil([&] { return isRed(shown(160, 120)); }, 10s))
        << shown(160, 120).name().toStdString();
}

TEST_F(MpvVideoItemTest, QuittingWithTheWindowFirstNeitherHangsNorCrashes) {
    video->setPlayer(player.get());
    runTask(player->open(PlayerMediaFixtures::instance().redClip(3)));
    ASSERT_TRUE(waitUntil([&] { return video->framesRendered() > 0; }, 10s));
    window.reset(); // renderer: render context freed on the render thread, core share dropped
    engine.reset();
    runTask(player->dispose());
    player.reset();
    SUCCEED();
}

TEST_F(MpvVideoItemTest, DisposingThePlayerUnderAVisibleItemNeitherHangsNorCrashes) {
    video->setPlayer(player.get());
    runTask(player->open(PlayerMediaFixtures::instance().redClip(3)));
    ASSERT_TRUE(waitUntil([&] { return video->framesRendered() > 0; }, 10s));
    runTask(player->dispose()); // the renderer still holds the core: it goes with the window
    player.reset();
    QCoreApplication::processEvents();
    window.reset();
    engine.reset();
    SUCCEED();
}

// The render context is the window's: the item of the next page is the player's output at once,
// before its first frame, so the player's open does not wait for that frame.
TEST_F(MpvVideoItemTest, TheNextItemInTheWindowIsThePlayersOutputBeforeItsFirstFrame) {
    video->setPlayer(player.get());
    runTask(player->open(PlayerMediaFixtures::instance().redOverBlueClip(3)));
    ASSERT_TRUE(waitUntil([&] { return video->videoFramesRendered() > 0; }, 10s));
    EXPECT_TRUE(video->attached());
    runTask(player->stop());
    delete video;
    video = nullptr;

    auto* next = new MpvVideoItem(window->contentItem());
    next->setSize(QSizeF(320, 240));
    next->setPlayer(player.get());
    EXPECT_TRUE(next->attached()) << "the window's render context was not kept";
    runTask(player->open(PlayerMediaFixtures::instance().redClip(3)));
    ASSERT_TRUE(waitUntil([&] { return next->videoFramesRendered() > 0; }, 10s));
    EXPECT_TRUE(waitUntil([&] { return isRed(shown(160, 200)); }, 5s))
        << shown(160, 200).name().toStdString();
}

// The video output libmpv is running, "null" for none.
QString currentOutput(MediaPlayer& player) {
    try {
        return runTask(player.mpv()->propertyText(QStringLiteral("current-vo")));
    } catch (const std::exception&) {
        return QStringLiteral("null");
    }
}

// A new page's item has the player before the page is in the window; the window already holds
// the core's render context, so the player's open starts the video output at once instead of
// waiting for the item to join the window. An item that never joins gives the output back.
TEST_F(MpvVideoItemTest, TheNextPagesItemStartsTheOutputBeforeItJoinsTheWindow) {
    video->setPlayer(player.get());
    runTask(player->open(PlayerMediaFixtures::instance().redOverBlueClip(3)));
    ASSERT_TRUE(waitUntil([&] { return video->videoFramesRendered() > 0; }, 10s));
    runTask(player->stop());
    delete video;
    video = nullptr;

    auto next = std::make_unique<MpvVideoItem>();
    next->setSize(QSizeF(320, 240));
    next->setPlayer(player.get());
    EXPECT_FALSE(next->attached());
    runTask(player->open(PlayerMediaFixtures::instance().redClip(3),
                         OpenOptions{.start = {}, .headers = {}, .play = false}));
    EXPECT_TRUE(waitUntil([&] { return currentOutput(*player) == u"libmpv"; }, 5s))
        << "the open waited for the item: " << currentOutput(*player).toStdString();
    next->setParentItem(window->contentItem());
    EXPECT_TRUE(next->attached());
    ASSERT_TRUE(waitUntil([&] { return next->videoFramesRendered() > 0; }, 10s));
    EXPECT_TRUE(waitUntil([&] { return isRed(shown(160, 200)); }, 5s))
        << shown(160, 200).name().toStdString();

    // Another page's item that goes before it joins the window: the output goes with it.
    next.reset();
    auto lost = std::make_unique<MpvVideoItem>();
    lost->setPlayer(player.get());
    runTask(player->open(PlayerMediaFixtures::instance().redOverBlueClip(3),
                         OpenOptions{.start = {}, .headers = {}, .play = false}));
    ASSERT_TRUE(waitUntil([&] { return currentOutput(*player) == u"libmpv"; }, 5s));
    lost.reset();
    EXPECT_TRUE(waitUntil([&] { return currentOutput(*player) == u"null"; }, 5s))
        << currentOutput(*player).toStdString();
}

// A window's render contexts let go of their cores: once their player and items have gone (the
// window's next frame), and when the window goes.
TEST_F(MpvVideoItemTest, TheWindowLetsGoOfACoreNobodyElseHolds) {
    video->setPlayer(player.get());
    runTask(player->open(PlayerMediaFixtures::instance().redClip(3)));
    ASSERT_TRUE(waitUntil([&] { return video->videoFramesRendered() > 0; }, 10s));
    const std::weak_ptr<MpvCore> first = player->core();
    runTask(player->dispose());
    player.reset();
    auto second =
        std::make_unique<MediaPlayer>(MediaPlayerConfig{.vo = QStringLiteral("libmpv"), .ao = {}});
    video->setPlayer(second.get());
    runTask(second->open(PlayerMediaFixtures::instance().redOverBlueClip(3)));
    ASSERT_TRUE(waitUntil([&] { return isBlue(shown(160, 200)); }, 10s))
        << shown(160, 200).name().toStdString();
    EXPECT_TRUE(waitUntil([&] { return first.expired(); }, 5s)) << "the first core was kept";

    const std::weak_ptr<MpvCore> kept = second->core();
    runTask(second->dispose());
    second.reset();
    EXPECT_FALSE(kept.expired()) << "the window's context still holds its core";
    window.reset();
    engine.reset();
    EXPECT_TRUE(kept.expired()) << "the window went without freeing its render context";
}

} // namespace
