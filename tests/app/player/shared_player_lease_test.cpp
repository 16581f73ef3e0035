// The screen's hold on the shared player alone: the take readies the player and puts the routine
// in the stop slot; the give-back resets and releases only while the slot is still the lease's.

#include "app/platform/mpv_names.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_screen_names.h"
#include "app/player/shared_player_lease.h"

#include "support/fake_clock.h"
#include "support/fake_media_player.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace {

using testing_support::FakeMediaPlayer;
using testing_support::runTask;

// Checks SharedPlayerLease through a real PlaybackAudioHandler that sits on a fake player. A test
// builds a lease on the handler, takes it, and then reads the outcome in two places: the handler's
// stop slot and released flag, and the state and mpv properties of the fake. Work queued by a take
// or a give-back runs on the Qt event loop, so settle() comes between such a call and the checks
// on the player.
QString property(const char* name) {
    return QString::fromLatin1(name);
}

class SharedPlayerLeaseTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the move, because the handler owns the player from then on;
    // player is valid only as long as handler lives.
    SharedPlayerLeaseTest() {
        auto owned = std::make_unique<FakeMediaPlayer>(&clock);
        player = owned.get();
        handler = std::make_unique<PlaybackAudioHandler>(std::move(owned), clock.source());
    }

    // Runs many passes because work resumed in one pass may queue more for the next. There is no
    // condition to stop on, so it suits short chains of queued work.
    static void settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    // Takes the lease, then changes the player as a screen does while it plays.
    void takeAndPlay(SharedPlayerLease& lease) {
        lease.take([this] { ++stopRoutines; });
        handler->setCurrentMedia(u"film"_qs, u"Film"_qs);
        // Lets work queued by the take and the media change run first, so that it cannot land on
        // top of the values set below.
        settle();
        runTask(player->mpv()->setPropertyText(property(mpv_names::property::contrast), u"12"_qs));
        runTask(player->mpv()->setPropertyText(property(mpv_names::property::af), u"equalizer"_qs));
        // Rate 2.0 and volume 150 differ from the 1.25 and 100 expected after a give-back, so a
        // reset that did nothing would show.
        runTask(player->setRate(2.0));
        runTask(player->setVolume(150));
    }

    // Declared first and so destroyed last: the player and the handler are both built on this
    // clock.
    testing_support::FakeClock clock;
    FakeMediaPlayer* player = nullptr;
    std::unique_ptr<PlaybackAudioHandler> handler;
    int stopRoutines = 0;
};

TEST_F(SharedPlayerLeaseTest, TheTakeReadiesThePlayerForVideoAndHoldsTheStopSlot) {
    SharedPlayerLease lease(*handler);
    EXPECT_FALSE(lease.held()) << "nothing is held before the take";
    int skips = 0;
    // One skip adds 1 and the other 10, so a total of 11 means that each ran exactly once.
    lease.take([this] { ++stopRoutines; }, [&] { skips += 1; }, [&] { skips += 10; });
    settle();
    EXPECT_TRUE(lease.held());
    ASSERT_TRUE(handler->onStop().has_value());
    EXPECT_EQ(handler->onStop()->owner, lease.owner());
    handler->onStop()->routine();
    EXPECT_EQ(stopRoutines, 1);
    handler->onStop()->next();
    handler->onStop()->previous();
    EXPECT_EQ(skips, 11) << "the skip routines reach the desktop's media controls";
    const QMap<QString, QString>& set = player->mpvProperties();
    EXPECT_EQ(set.value(property(mpv_names::property::volumeMax)),
              property(player_screen_names::volumeMaxValue));
    EXPECT_EQ(set.value(property(mpv_names::property::subAuto)), u"no"_qs);
    EXPECT_EQ(set.value(property(mpv_names::property::keepaspect)), u"no"_qs);
}

TEST_F(SharedPlayerLeaseTest, TheGiveBackResetsThePlayerEmptiesTheSlotAndReleases) {
    SharedPlayerLease lease(*handler);
    takeAndPlay(lease);
    // Rules out a release that happened before the give-back, which would make the later check
    // pass for nothing.
    ASSERT_FALSE(handler->released());
    EXPECT_TRUE(lease.giveBack(1.25));
    settle();
    EXPECT_FALSE(handler->onStop().has_value());
    EXPECT_FALSE(lease.held());
    EXPECT_TRUE(handler->released());
    EXPECT_EQ(player->state().rate, 1.25) << "the rate saved by a hold comes back";
    EXPECT_EQ(player->state().volume, 100.0);
    EXPECT_EQ(player->state().loop, LoopMode::None);
    const QMap<QString, QString>& set = player->mpvProperties();
    // The fallback "unset" tells a property written as empty from one never written; without it
    // both would read as an empty string.
    EXPECT_EQ(set.value(property(mpv_names::property::af), u"unset"_qs), QString());
    for (const char* name : {mpv_names::property::audioDelay, mpv_names::property::brightness,
                             mpv_names::property::contrast, mpv_names::property::saturation}) {
        EXPECT_EQ(set.value(property(name)), u"0"_qs) << name;
    }
    EXPECT_EQ(set.value(property(mpv_names::property::keepaspect)), u"yes"_qs);
}

TEST_F(SharedPlayerLeaseTest, WithoutASavedRateTheRateStaysAsItIs) {
    SharedPlayerLease lease(*handler);
    takeAndPlay(lease);
    EXPECT_TRUE(lease.giveBack(std::nullopt));
    settle();
    EXPECT_EQ(player->state().rate, 2.0);
}

TEST_F(SharedPlayerLeaseTest, AfterAnotherUserTookTheSlotTheGiveBackLeavesEverything) {
    SharedPlayerLease lease(*handler);
    takeAndPlay(lease);
    const quint64 music = PlaybackAudioHandler::newStopOwner();
    // No call is made on the lease here: a new owner in the slot is enough to end its hold.
    handler->setOnStop(music, [] {});
    EXPECT_FALSE(lease.held());
    EXPECT_FALSE(lease.giveBack(1.0));
    settle();
    ASSERT_TRUE(handler->onStop().has_value());
    EXPECT_EQ(handler->onStop()->owner, music);
    EXPECT_FALSE(handler->released());
    // The 1.0 handed to the refused give-back must not be applied, nor may the volume, contrast or
    // aspect be reset under the new owner.
    EXPECT_EQ(player->state().rate, 2.0);
    EXPECT_EQ(player->state().volume, 150.0);
    EXPECT_EQ(player->mpvProperties().value(property(mpv_names::property::contrast)), u"12"_qs);
    EXPECT_EQ(player->mpvProperties().value(property(mpv_names::property::keepaspect)), u"no"_qs);
}

} // namespace
