// The mini player: its fling decision as a table, and the real QML by clicks and drags over the
// music controller on the fake player and clock: absent while music is inactive, the song's
// texts, play/pause, a fast fling left to the next song (nothing when slow or at the end, the
// first song again under repeat all), the tap that opens the music player, the swipe down that
// stops music and forgets its session. With MUSIC_SHOTS set to a folder, the strip is saved
// there as a picture.
#include "app/music/mini_player_state.h"
#include "app/music/music_session_store.h"
#include "app/shell/navigator.h"

#include "controller_rig.h"
#include "music_items.h"
#include "qt_print.h"

#include "support/case_name.h"
#include "support/find_item.h"
#include "support/qml_view_helpers.h"
#include "support/run_task.h"
#include "support/software_scene_graph.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing_support::FakeMedia;

namespace music_test {
namespace {

struct FlingCase {
    const char* name;
    double velocity;
    bool hasNext;
    MiniPlayerState::Fling expected;
};

class MiniPlayerFling : public ::testing::TestWithParam<FlingCase> {};

TEST_P(MiniPlayerFling, OnlyAFlingFasterThan250PxPerSecondChangesSongs) {
    EXPECT_EQ(MiniPlayerState::flingOf(GetParam().velocity, GetParam().hasNext),
              GetParam().expected);
}

using Fling = MiniPlayerState::Fling;
INSTANTIATE_TEST_SUITE_P(
    Cases, MiniPlayerFling,
    ::testing::Values(FlingCase{"LeftFastWithNext", -251, true, Fling::Next},
                      FlingCase{"LeftFastAtTheEnd", -251, false, Fling::None},
                      FlingCase{"LeftAtThresholdWithNext", -250, true, Fling::None},
                      FlingCase{"RightAtThreshold", 250, true, Fling::None},
                      FlingCase{"RightFast", 251, true, Fling::Previous},
                      FlingCase{"RightFastAtTheEnd", 251, false, Fling::Previous},
                      FlingCase{"NoVelocity", 0, true, Fling::None}),
    testing_support::CaseName{});

class MiniPlayerView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::useSoftwareSceneGraph(); }

    void SetUp() override {
        Navigator::instance().setHostless(false);
        ASSERT_NO_FATAL_FAILURE(testing_support::showQml(
            view_, QStringLiteral("qrc:/face_views/MiniPlayerView.qml"), warnings_));
    }

    void TearDown() override {
        Navigator::instance().popToRoot();
        rig.controller.stop();
        QTest::qWait(50);
        view_.reset();
        EXPECT_TRUE(warnings_.isEmpty()) << warnings_.join(u'\n').toStdString();
    }

    QList<PlayItem> queueOf(const char* letters) {
        QList<PlayItem> items = songs(letters, 60);
        for (const PlayItem& item : items) {
            rig.player.addMedia(item.id(), FakeMedia{.duration = 60s, .width = 0, .height = 0});
        }
        return items;
    }
    void startAt(const QList<PlayItem>& items, int index = 0) {
        rig.controller.start(items, index);
        settleLoad();
    }
    void settleLoad() {
        ASSERT_TRUE(rig.passUntil(
            [&] { return !rig.controller.loading() && !rig.controller.lyricsLoading(); }));
        rig.pass(50ms);
        QTest::qWait(30);
    }

    QQuickItem* item(const QString& name) {
        return testing_support::findItem(view_->contentItem(), name);
    }
    QPointF centre(QQuickItem* target) {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    }
    QString text(const QString& name) { return item(name)->property("text").toString(); }
    // A drag across the strip in that many steps of `stepMs` each.
    void drag(QPointF delta, int steps, int stepMs) {
        QQuickItem* strip = item(QStringLiteral("miniPlayerStrip"));
        const QPointF from = centre(strip) - delta / 2;
        QTest::mousePress(view_.get(), Qt::LeftButton, {}, from.toPoint());
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(view_.get(), (from + delta * (double(i) / steps)).toPoint(), stepMs);
        }
        QTest::mouseRelease(view_.get(), Qt::LeftButton, {}, (from + delta).toPoint(), 1);
        QTest::qWait(30);
    }

    // With MUSIC_SHOTS set to a folder, the item's part of the window is saved there.
    void snap(QQuickItem* target, const QString& name) {
        const QString folder = qEnvironmentVariable("MUSIC_SHOTS");
        if (folder.isEmpty()) {
            return;
        }
        rig.pass(50ms);
        QTest::qWait(300);
        const QRectF area = target->mapRectToScene(target->boundingRect());
        view_->grabWindow()
            .copy(area.toAlignedRect())
            .save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    ControllerRig rig;
    std::unique_ptr<QQuickView> view_;
    QStringList warnings_;
};

TEST_F(MiniPlayerView, ShowsTheSongWhileMusicIsActiveAndTakesNoSpaceOtherwise) {
    QQuickItem* mini = item(QStringLiteral("miniPlayer"));
    ASSERT_TRUE(mini);
    EXPECT_FALSE(mini->isVisible());
    EXPECT_EQ(mini->height(), 0);

    rig.infos[QStringLiteral("/m/A.mp3")].title = QStringLiteral("Aria");
    rig.infos[QStringLiteral("/m/A.mp3")].artist = QStringLiteral("Alto");
    startAt(queueOf("AB"));
    EXPECT_TRUE(mini->isVisible());
    EXPECT_GT(mini->height(), 0);
    EXPECT_EQ(text(QStringLiteral("miniTitle")), QStringLiteral("Aria"));
    EXPECT_TRUE(item(QStringLiteral("miniArtist"))->isVisible());
    EXPECT_EQ(text(QStringLiteral("miniArtist")), QStringLiteral("Alto"));
    snap(mini, QStringLiteral("music-mini-player"));

    // The progress line follows the position.
    rig.controller.seekTo(30s);
    rig.pass(20ms);
    QQuickItem* progress = item(QStringLiteral("miniProgress"));
    EXPECT_NEAR(progress->width() / mini->width(), 0.5, 0.02);

    // Play/pause pauses the song.
    QTest::mouseClick(view_.get(), Qt::LeftButton, {},
                      centre(item(QStringLiteral("miniPlayPause"))).toPoint());
    rig.pass(300ms);
    EXPECT_FALSE(rig.controller.playing());
    QTest::qWait(50);
    EXPECT_EQ(Navigator::instance().depth(), 1); // the button's click opens nothing

    // A network item has no artist line.
    rig.player.addMedia(QStringLiteral("https://radio.example/jazz"),
                        FakeMedia{.duration = 0ms, .width = 0, .height = 0});
    startAt({streamItem(QStringLiteral("jazz"))});
    EXPECT_EQ(text(QStringLiteral("miniTitle")), QStringLiteral("jazz"));
    EXPECT_FALSE(item(QStringLiteral("miniArtist"))->isVisible());
    EXPECT_EQ(progress->width(), 0);
}

TEST_F(MiniPlayerView, AFastFlingLeftGoesToTheNextSongAndASlowDragDoesNothing) {
    startAt(queueOf("AB"));
    drag(QPointF(-60, 0), 12, 40); // about 125 px/s
    settleLoad();
    EXPECT_EQ(rig.controller.index(), 0);

    drag(QPointF(-200, 0), 8, 10); // far above 250 px/s
    settleLoad();
    EXPECT_EQ(rig.controller.index(), 1);
    EXPECT_FALSE(item(QStringLiteral("miniNext"))->isEnabled());

    // On the last song with repeat off a left fling does nothing; under repeat all it wraps.
    drag(QPointF(-200, 0), 8, 10);
    settleLoad();
    EXPECT_EQ(rig.controller.index(), 1);
    rig.controller.cycleRepeat();
    rig.controller.cycleRepeat();
    ASSERT_EQ(rig.controller.repeat(), PlayRepeat::all);
    drag(QPointF(-200, 0), 8, 10);
    settleLoad();
    EXPECT_EQ(rig.controller.index(), 0);

    // A fling right on the first song restarts it.
    drag(QPointF(200, 0), 8, 10);
    settleLoad();
    EXPECT_EQ(rig.controller.index(), 0);
    EXPECT_EQ(Navigator::instance().depth(), 1);
}

TEST_F(MiniPlayerView, ATapOpensTheMusicPlayerAndASwipeDownStopsMusic) {
    startAt(queueOf("AB"));
    QTest::mouseClick(view_.get(), Qt::LeftButton, {},
                      centre(item(QStringLiteral("miniTitle"))).toPoint());
    ASSERT_TRUE(testing_support::waitUntil([] { return Navigator::instance().depth() == 2; }));
    Navigator::instance().popToRoot();
    ASSERT_TRUE(testing_support::waitUntil([] { return Navigator::instance().depth() == 1; }));

    // A short pull down springs back; a long one stops music and forgets the session.
    ASSERT_TRUE(MusicSessionStore::load());
    drag(QPointF(0, 12), 4, 10);
    EXPECT_TRUE(rig.controller.active());
    drag(QPointF(0, 60), 6, 10);
    rig.pass(50ms);
    EXPECT_FALSE(rig.controller.active());
    EXPECT_FALSE(MusicSessionStore::load());
    QQuickItem* mini = item(QStringLiteral("miniPlayer"));
    EXPECT_FALSE(mini->isVisible());
    EXPECT_EQ(mini->height(), 0);
}

} // namespace
} // namespace music_test
