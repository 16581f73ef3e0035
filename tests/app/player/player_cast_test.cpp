// Casting from the player screen: the menu's cast takes the playing item to the chosen receiver
// with the controls and the error view out of the way; N plays the next item here and stops the
// cast; the back button and the closing stop it too, with the wake lock given back.

#include "tests/app/player/player_screen_fixture.h"
#include "tests/app/player/recording_cast.h"

#include "app/network/cast_target.h"

#include "support/run_task.h"

namespace player_test {
namespace {

// Runs casting from the player screen against a recording cast, so a test reads what the receiver
// was told as an ordered list of calls. openCasting builds the screen with a device picker, a cast
// factory and a wake lock hook that all write into the fixture's fields, then starts and settles
// it. The cast's start waits on startGate: a test that opens the gate before startCast gets a
// running cast, and one that leaves it closed can act in the middle of the start.
class PlayerCastTest : public PlayerScreenTest {
protected:
    PlayerScreenState& openCasting(QList<PlayItem> items) {
        PlayerScreenServices s = services();
        s.pickCastDevice = [this]() -> QCoro::Task<std::optional<CastTarget>> {
            ++picks;
            co_return CastTarget::forChromecast(ChromecastDevice{
                .name = u"Living Room"_qs, .address = u"192.168.1.20"_qs, .port = 8009});
        };
        // The factory hands out the fixture's own shared object, so the test can read its calls
        // whatever the screen does with its pointer.
        s.makeCast = [this](const CastTarget&) -> std::shared_ptr<PlayerCast> { return cast; };
        s.holdWakeLock = [this](bool hold) { wakeLock.append(hold); };
        screen = std::make_unique<PlayerScreenState>(*handler, s);
        screen->setItems(std::move(items));
        screen->start();
        settle();
        return *screen;
    }

    std::shared_ptr<RecordingCast> cast = std::make_shared<RecordingCast>();
    int picks = 0;
    QList<bool> wakeLock;
};

TEST_F(PlayerCastTest, TheMenusCastTakesTheLibraryFileToTheReceiverInPlaceOfTheControls) {
    PlayerScreenState& state = openCasting({video(u"/videos/a.mp4"_qs)});
    ASSERT_TRUE(state.controlsShown());
    cast->startGate.open();
    state.startCast();
    settle();
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(state.casting());
    EXPECT_TRUE(state.castPlaying());
    EXPECT_EQ(state.castDevice(), u"Living Room"_qs);
    EXPECT_FALSE(state.controlsShown());
    EXPECT_EQ(cast->startedFile, u"/videos/a.mp4"_qs);
    EXPECT_EQ(cast->startedTitle, state.title());
    EXPECT_FALSE(fake->state().playing) << "the local player pauses while the receiver plays";
    // A single entry means the lock was taken once; the release at stopCast has to come as a
    // second one.
    EXPECT_EQ(wakeLock, QList<bool>{true});

    state.stopCast();
    settle();
    EXPECT_FALSE(state.casting());
    EXPECT_TRUE(state.controlsShown());
    EXPECT_EQ(wakeLock, (QList<bool>{true, false}));
}

TEST_F(PlayerCastTest, AStreamGoesByItsAddress) {
    PlayerScreenState& state = openCasting({stream(u"https://example.com/live.m3u8"_qs)});
    cast->startGate.open();
    state.startCast();
    settle();
    EXPECT_EQ(cast->startedUrl, QUrl(u"https://example.com/live.m3u8"_qs));
    EXPECT_EQ(cast->startedFile, std::nullopt);
}

TEST_F(PlayerCastTest, NDuringACastStopsItAndPlaysTheNextItemHere) {
    PlayerScreenState& state =
        openCasting({video(u"/videos/a.mp4"_qs), video(u"/videos/b.mp4"_qs)});
    cast->startGate.open();
    state.startCast();
    settle();
    ASSERT_TRUE(state.casting());
    // Taken as a base, since opening the first item has already been counted.
    const int opens = calls(u"open"_qs);
    EXPECT_TRUE(state.handleKey(Qt::Key_N));
    settle();
    EXPECT_FALSE(state.casting());
    EXPECT_EQ(cast->calls.last(), u"stop"_qs);
    EXPECT_EQ(state.currentIndex(), 1);
    EXPECT_EQ(calls(u"open"_qs), opens + 1);
    EXPECT_TRUE(fake->state().playing);
}

TEST_F(PlayerCastTest, BackDuringTheStartLeavesNothingPlayingOnTheReceiver) {
    PlayerScreenState& state = openCasting({video(u"/videos/a.mp4"_qs)});
    state.startCast();
    settle();
    // The gate is still closed, so casting is already true while the start waits.
    ASSERT_TRUE(state.casting());
    EXPECT_TRUE(state.maybePop());
    cast->startGate.open();
    settle();
    // The first stop comes from going back, while start is still waiting. Opening the gate lets
    // that start finish, and the second stop ends what it put on the receiver.
    EXPECT_EQ(cast->calls, (QStringList{u"start"_qs, u"stop"_qs, u"started"_qs, u"stop"_qs}));
    // The hold was never asked for, as the start was given up before it finished; the release is
    // sent all the same.
    EXPECT_EQ(wakeLock, QList<bool>{false});
}

TEST_F(PlayerCastTest, TheClosingStopsARunningCastAndGivesTheWakeLockBack) {
    PlayerScreenState& state = openCasting({video(u"/videos/a.mp4"_qs)});
    cast->startGate.open();
    state.startCast();
    settle();
    state.dispose();
    settle();
    EXPECT_EQ(cast->calls.last(), u"stop"_qs);
    EXPECT_EQ(wakeLock, (QList<bool>{true, false}));
}

} // namespace
} // namespace player_test
