// The screen's cast alone, against a recording cast and the fake player: the chosen receiver
// gets the stream's address or the library file from where it was, with the local player
// paused and the wake lock held; a failed start stops the cast, says "Couldn't start casting"
// and leaves the player paused; a stop during the start leaves nothing playing on the receiver;
// play / pause flips at once and back on failure; the close stops the cast without a word.

#include "app/async/detach.h"
#include "app/network/cast_target.h"
#include "app/player/screen_cast.h"

#include "tests/app/player/recording_cast.h"

#include "support/fake_media_player.h"
#include "support/gate.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <memory>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using testing_support::FakeMediaPlayer;

class ScreenCastTest : public ::testing::Test {
protected:
    // Opens a file and moves to 42 s, so that a cast from the player's position can be told from
    // one that begins at 0.
    ScreenCastTest() {
        testing_support::runTask(player.open(u"/videos/a.mp4"_qs));
        settle();
        player.jumpTo(42s);
    }

    // The hooks read the fixture's members when they are called, so a test may change the chosen
    // receiver or the source after making the screen's cast.
    std::unique_ptr<ScreenCast> make() {
        return std::make_unique<ScreenCast>(
            player,
            ScreenCast::Hooks{
                .pickDevice = [this]() -> QCoro::Task<std::optional<CastTarget>> {
                    // Counted even when no receiver is chosen, so a test can tell whether the
                    // picker was reached at all.
                    ++picks;
                    const std::optional<CastTarget> answer = chosen;
                    co_return answer;
                },
                .makeCast = [this](const CastTarget& target) -> std::shared_ptr<PlayerCast> {
                    castTo.append(target.name());
                    // Each start gets the same recording cast, so its calls add up over the whole
                    // test.
                    return cast;
                },
                .source = [this] { return source; },
                .holdWakeLock = [this](bool hold) { wakeLock.append(hold); },
                .showMessage = [this](const QString& text) { messages.append(text); },
            });
    }

    static void settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    FakeMediaPlayer player;
    // Shared with the screen's cast, so the test can still read the recorded calls after a stop.
    std::shared_ptr<player_test::RecordingCast> cast =
        std::make_shared<player_test::RecordingCast>();
    std::optional<CastTarget> chosen = CastTarget::forChromecast(
        ChromecastDevice{.name = u"Living Room"_qs, .address = u"192.168.1.20"_qs, .port = 8009});
    std::optional<ScreenCast::Source> source =
        ScreenCast::Source{.file = u"/videos/a.mp4"_qs, .url = std::nullopt, .title = u"A"_qs};
    int picks = 0;
    QStringList castTo;
    QList<bool> wakeLock;
    QStringList messages;
};

TEST_F(ScreenCastTest, ALibraryFileIsCastFromWhereItWasWithThePlayerPausedAndTheWakeLockHeld) {
    std::unique_ptr<ScreenCast> screenCast = make();
    // Detached rather than run to its end, because start() can't finish until the test opens the
    // start gate.
    async::detach(screenCast->start(), u"cast"_qs);
    settle();
    EXPECT_TRUE(screenCast->casting()) << "the overlay shows before the receiver answers";
    EXPECT_TRUE(screenCast->playing());
    EXPECT_EQ(screenCast->deviceName(), u"Living Room"_qs);
    EXPECT_FALSE(player.state().playing);
    EXPECT_EQ(cast->startedFile, u"/videos/a.mp4"_qs);
    EXPECT_EQ(cast->startedUrl, std::nullopt);
    EXPECT_EQ(cast->startedAt, 42s);
    EXPECT_EQ(cast->startedTitle, u"A"_qs);
    // The receiver has been asked but has not answered: casting() is already true, while the wake
    // lock waits for the start to succeed.
    EXPECT_TRUE(wakeLock.isEmpty()) << "held only once the receiver took the media";
    cast->startGate.open();
    settle();
    EXPECT_EQ(wakeLock, QList<bool>{true});
    EXPECT_TRUE(messages.isEmpty());

    screenCast->stop();
    settle();
    EXPECT_FALSE(screenCast->casting());
    EXPECT_EQ(cast->calls.last(), u"stop"_qs);
    EXPECT_EQ(wakeLock, (QList<bool>{true, false}));
    EXPECT_FALSE(player.state().playing) << "the local player stays paused";
}

TEST_F(ScreenCastTest, AStreamIsHandedOverByItsAddressWithoutAFile) {
    // Both a file and an address are given here. The address wins, and the cast must then receive
    // no file.
    source = ScreenCast::Source{.file = u"/videos/a.mp4"_qs,
                                .url = QUrl(u"https://example.com/live.m3u8"_qs),
                                .title = u"Live"_qs};
    std::unique_ptr<ScreenCast> screenCast = make();
    // Opened in advance, so the start runs through without stopping at the gate.
    cast->startGate.open();
    async::detach(screenCast->start(), u"cast"_qs);
    settle();
    EXPECT_EQ(cast->startedUrl, QUrl(u"https://example.com/live.m3u8"_qs));
    EXPECT_EQ(cast->startedFile, std::nullopt);
}

TEST_F(ScreenCastTest, NoReceiverOrNothingToCastLeavesThePlayerPlaying) {
    // The comma expression first runs play() and then tests the state. The extra parentheses keep
    // the macro from reading it as two arguments.
    ASSERT_TRUE((testing_support::runTask(player.play()), player.state().playing));
    chosen.reset();
    std::unique_ptr<ScreenCast> screenCast = make();
    async::detach(screenCast->start(), u"cast"_qs);
    settle();
    chosen =
        CastTarget::forChromecast(ChromecastDevice{.name = u"TV"_qs, .address = u"10.0.0.2"_qs});
    // The second attempt has a receiver but no source, the reverse of the first.
    source.reset();
    async::detach(screenCast->start(), u"cast"_qs);
    settle();
    // The picker is asked both times, so the missing source stops the second attempt only after a
    // receiver was chosen. No cast is made and the player is not paused in either case.
    EXPECT_EQ(picks, 2);
    EXPECT_TRUE(castTo.isEmpty());
    EXPECT_FALSE(screenCast->casting());
    EXPECT_TRUE(player.state().playing);
}

TEST_F(ScreenCastTest, AFailedStartStopsTheCastSaysSoAndLeavesThePlayerPaused) {
    cast->startFails = true;
    std::unique_ptr<ScreenCast> screenCast = make();
    QSignalSpy changed(screenCast.get(), &ScreenCast::changed);
    async::detach(screenCast->start(), u"cast"_qs);
    settle();
    cast->startGate.open();
    settle();
    // "started" is missing because the recording cast throws before adding it. The stop is sent
    // all the same, as the receiver may hold a half-made session.
    EXPECT_EQ(cast->calls, (QStringList{u"start"_qs, u"stop"_qs}));
    EXPECT_FALSE(screenCast->casting());
    // One change when the overlay appears and one when the failure takes it away.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(messages, QStringList{u"Couldn't start casting"_qs});
    // The lock is taken only after a successful start, so a failed one has nothing to give back.
    EXPECT_TRUE(wakeLock.isEmpty());
    EXPECT_FALSE(player.state().playing);
}

TEST_F(ScreenCastTest, AStopDuringTheStartLeavesNothingPlayingOnTheReceiver) {
    std::unique_ptr<ScreenCast> screenCast = make();
    async::detach(screenCast->start(), u"cast"_qs);
    settle();
    // N, P or back while the receiver is still taking the media.
    screenCast->stop();
    settle();
    // The first stop goes out at once, without waiting for the start that is still open.
    EXPECT_EQ(cast->calls, (QStringList{u"start"_qs, u"stop"_qs}));
    cast->startGate.open();
    settle();
    // The receiver takes the media after that first stop, so only a second stop, sent when the
    // late start returns, ends the playback.
    EXPECT_EQ(cast->calls, (QStringList{u"start"_qs, u"stop"_qs, u"started"_qs, u"stop"_qs}))
        << "the start that completed late is stopped again";
    EXPECT_FALSE(screenCast->casting());
    // The single false comes from the stop. The late start must not add a true, since no later
    // stop would release the lock.
    EXPECT_EQ(wakeLock, QList<bool>{false}) << "no wake lock for a cast that is no longer";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ScreenCastTest, PlayPauseFlipsAtOnceAndBackWhenTheReceiverFails) {
    std::unique_ptr<ScreenCast> screenCast = make();
    cast->startGate.open();
    async::detach(screenCast->start(), u"cast"_qs);
    settle();
    ASSERT_TRUE(screenCast->playing());

    async::detach(screenCast->togglePlayback(), u"toggle"_qs);
    // Checked without settle(), while the pause is still held at its gate.
    EXPECT_FALSE(screenCast->playing()) << "flipped before the receiver answers";
    cast->controlGate->open();
    settle();
    EXPECT_FALSE(screenCast->playing());
    EXPECT_EQ(cast->calls.last(), u"pause"_qs);

    cast->controlFails = true;
    // A fresh, closed gate holds the second call open. With the old one the failure could arrive
    // before the flipped state is checked.
    cast->controlGate = std::make_shared<testing_support::Gate>();
    async::detach(screenCast->togglePlayback(), u"toggle"_qs);
    EXPECT_TRUE(screenCast->playing());
    cast->controlGate->open();
    settle();
    EXPECT_EQ(cast->calls.last(), u"play"_qs);
    // The toggle went from paused to playing, and the failed play() puts it back to paused. Unlike
    // a failed start, it shows no message.
    EXPECT_FALSE(screenCast->playing()) << "back to what it was";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ScreenCastTest, TheCloseStopsTheCastWithoutAWordAndStartsNothingMore) {
    std::unique_ptr<ScreenCast> screenCast = make();
    cast->startGate.open();
    async::detach(screenCast->start(), u"cast"_qs);
    settle();
    // Created after the start has settled, so it counts only what the close emits.
    QSignalSpy changed(screenCast.get(), &ScreenCast::changed);
    screenCast->close();
    settle();
    EXPECT_EQ(cast->calls.last(), u"stop"_qs);
    EXPECT_EQ(wakeLock, (QList<bool>{true, false}));
    EXPECT_EQ(changed.count(), 0);
    async::detach(screenCast->start(), u"cast"_qs);
    settle();
    // Still the one pick from before the close: a start after it ends before the picker is shown.
    EXPECT_EQ(picks, 1);
}

} // namespace
