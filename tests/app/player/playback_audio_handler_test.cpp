/*
 * Drives PlaybackAudioHandler with a fake player, a fake audio session and a clock moved by hand,
 * and checks what it publishes as status and current item. Events flow from the player or the
 * session into the handler, and from there to the lists the fixture collects. The handler
 * publishes nothing until an item is set, so most tests set one before opening media. Release
 * returns it to that silent state. The last test leaves the fakes out and plays a clip through
 * libmpv.
 */
#include "app/async/detach.h"
#include "app/platform/audio_session.h"
#include "app/platform/media_player.h"
#include "app/player/playback_audio_handler.h"
#include "tests/support/case_name.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/player_media_fixtures.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing_support::FakeClock;
using testing_support::FakeMedia;
using testing_support::FakeMediaPlayer;
using testing_support::runTask;

namespace {

// Records each activation request in order, so a test can check both their number and their
// sequence. Tests emit the interruption and noisy-output signals on it themselves.
class FakeAudioSession : public AudioSession {
public:
    void setActive(bool active) override { requests.append(active); }
    QList<bool> requests;
};

// The members are public because the lambdas in the position cases reach them through a reference
// from outside the class.
class PlaybackAudioHandlerTest : public ::testing::Test {
public:
    PlaybackAudioHandlerTest() {
        // The handler takes ownership of the player, so the raw pointer has to be taken before the
        // move. It is valid only as long as the handler lives.
        auto owned = std::make_unique<FakeMediaPlayer>(&clock);
        player = owned.get();
        player->addMedia(u"/media/film.mkv"_qs, FakeMedia{.duration = 600s});
        handler =
            std::make_unique<PlaybackAudioHandler>(std::move(owned), clock.source(), &session);
        QObject::connect(handler.get(), &PlaybackAudioHandler::playbackStatusChanged,
                         [this](const PlaybackStatus& status) { published.append(status); });
        QObject::connect(handler.get(), &PlaybackAudioHandler::currentMediaChanged,
                         [this](const std::optional<NowPlayingItem>& item) { items.append(item); });
    }

    // The item comes first, because player events without one publish nothing. Opening also starts
    // playback, so no separate play call is needed.
    void openAndPlay() {
        handler->setCurrentMedia(u"film"_qs, u"Film"_qs);
        runTask(player->open(u"/media/film.mkv"_qs));
    }
    // Lets the fake play on for the time, in steps like a player's position reports.
    void playFor(milliseconds time) {
        // Steps of 40 ms mean 3 s takes 75 of them. A time that is no multiple of 40 ms runs over
        // by less than one step.
        for (milliseconds passed{0}; passed < time; passed += 40ms) {
            clock.advance(40ms);
        }
    }
    QStringList labels() const {
        QStringList result;
        for (const MediaControl& control : handler->playbackStatus().controls) {
            result.append(control.label);
        }
        return result;
    }

    // The clock and the session are declared before the handler, so they are destroyed after it
    // and its pointers to them stay valid.
    FakeClock clock;
    FakeAudioSession session;
    FakeMediaPlayer* player = nullptr;
    std::unique_ptr<PlaybackAudioHandler> handler;
    QList<PlaybackStatus> published;
    QList<std::optional<NowPlayingItem>> items;
};

TEST_F(PlaybackAudioHandlerTest, PlayerEventsBeforeTheFirstItemPublishNothing) {
    // Each kind of player event is tried here without an item: loading, position, rate and
    // buffering.
    runTask(player->open(u"/media/film.mkv"_qs));
    playFor(3s);
    runTask(player->setRate(1.5));
    player->reportBuffering(true);
    EXPECT_TRUE(published.isEmpty());
    EXPECT_TRUE(handler->released());
    EXPECT_FALSE(handler->currentMedia().has_value());
}

TEST_F(PlaybackAudioHandlerTest, StartOfPlaybackPublishesOneReadyStatusWithThePauseControl) {
    openAndPlay();
    // Loading also publishes buffering and ready; playing starts once.
    int starts = 0;
    bool wasPlaying = false;
    for (const PlaybackStatus& each : published) {
        // Counts changes from not playing to playing, not statuses that say playing: false, false,
        // true, true adds up to 1.
        starts += each.playing && !wasPlaying ? 1 : 0;
        wasPlaying = each.playing;
    }
    EXPECT_EQ(starts, 1);
    const PlaybackStatus& status = handler->playbackStatus();
    EXPECT_TRUE(status.playing);
    EXPECT_EQ(labels(), (QStringList{u"Previous"_qs, u"Pause"_qs, u"Next"_qs, u"Stop"_qs}));
    // The indices point into the list of controls above: 0 is Previous, 1 Pause and 2 Next. Stop,
    // at 3, is left out of the compact view.
    EXPECT_EQ(status.compactActionIndices, (QList<int>{0, 1, 2}));
    EXPECT_EQ(status.systemActions, QList<MediaAction>{MediaAction::seek});
    EXPECT_EQ(status.processingState, ProcessingState::ready);
    // Several statuses are published during the start, yet the session is asked for only once.
    EXPECT_EQ(session.requests, QList<bool>{true});
}

TEST_F(PlaybackAudioHandlerTest, PausingOffersPlay) {
    openAndPlay();
    runTask(player->pause());
    EXPECT_FALSE(handler->playbackStatus().playing);
    EXPECT_EQ(labels(), (QStringList{u"Previous"_qs, u"Play"_qs, u"Next"_qs, u"Stop"_qs}));
}

// One way of moving the position, with the number of statuses it may cause.
struct PositionCase {
    const char* name;
    std::function<void(PlaybackAudioHandlerTest&)> act;
    int publishes;
    // Test names and failure messages show the case's name.
    friend void PrintTo(const PositionCase& value, std::ostream* out) { *out << value.name; }
};

class PositionRule : public PlaybackAudioHandlerTest,
                     public ::testing::WithParamInterface<PositionCase> {};

TEST_P(PositionRule, PublishesOnlyJumpsOfMoreThanASecond) {
    openAndPlay();
    // Drops the statuses from opening, so that only those caused by the case are counted.
    published.clear();
    GetParam().act(*this);
    EXPECT_EQ(published.size(), GetParam().publishes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PositionRule,
    ::testing::Values(
        PositionCase{"SteadyPlaybackForAMinute",
                     [](PlaybackAudioHandlerTest& fixture) { fixture.playFor(60s); }, 0},
        PositionCase{"SeekOfThirtySeconds",
                     [](PlaybackAudioHandlerTest& fixture) {
                         fixture.playFor(2s);
                         // The position leaps 30 s while the clock stands still, far over the
                         // limit of one second, so one status goes out.
                         runTask(fixture.player->seek(fixture.player->state().position + 30s));
                     },
                     1},
        PositionCase{"DriftOfNineTenths",
                     [](PlaybackAudioHandlerTest& fixture) {
                         fixture.playFor(2s);
                         // 900 ms ahead of where steady playback would be is still within the
                         // second, so nothing is published.
                         fixture.player->jumpTo(fixture.player->state().position + 900ms);
                     },
                     0},
        PositionCase{"StallWhilePlaying",
                     [](PlaybackAudioHandlerTest& fixture) {
                         fixture.playFor(2s);
                         // Backward jumps count too: 1500 ms behind the expected position is over
                         // the limit. The 2 s played first leave room to go back.
                         fixture.player->jumpTo(fixture.player->state().position - 1500ms);
                     },
                     1},
        PositionCase{"SteadyPlaybackAtDoubleRate",
                     [](PlaybackAudioHandlerTest& fixture) {
                         runTask(fixture.player->setRate(2.0));
                         // The rate change may publish a status of its own, which must not count.
                         // After it, 30 s on the clock cover 60 s of media, so the expected
                         // position has to follow the rate for steady playback to stay silent.
                         fixture.published.clear();
                         fixture.playFor(30s);
                     },
                     0}),
    testing_support::CaseName{});

TEST_F(PlaybackAudioHandlerTest, BufferingAndReadyAreReported) {
    openAndPlay();
    player->reportBuffering(true);
    EXPECT_EQ(handler->playbackStatus().processingState, ProcessingState::buffering);
    player->reportBuffering(false);
    EXPECT_EQ(handler->playbackStatus().processingState, ProcessingState::ready);
}

TEST_F(PlaybackAudioHandlerTest, DurationIsAddedToTheCurrentItemOnly) {
    // This first load has no item to attach its duration to, and must not create one.
    runTask(player->open(u"/media/film.mkv"_qs));
    EXPECT_TRUE(items.isEmpty());
    handler->setCurrentMedia(u"film"_qs, u"Film"_qs, u"Artist"_qs, u"Album"_qs);
    // Stopping and opening again makes the player load the file once more, now with an item that
    // can take the duration. The artist must survive that update.
    runTask(player->stop());
    runTask(player->open(u"/media/film.mkv"_qs));
    ASSERT_TRUE(handler->currentMedia().has_value());
    EXPECT_EQ(handler->currentMedia()->duration, std::optional<milliseconds>(600s));
    EXPECT_EQ(handler->currentMedia()->artist, std::optional<QString>(u"Artist"_qs));
}

TEST_F(PlaybackAudioHandlerTest, ReleaseWithdrawsEverythingAndIgnoresLaterEvents) {
    openAndPlay();
    runTask(handler->release());
    EXPECT_FALSE(handler->currentMedia().has_value());
    EXPECT_EQ(handler->playbackStatus().processingState, ProcessingState::idle);
    EXPECT_FALSE(handler->playbackStatus().playing);
    EXPECT_TRUE(handler->playbackStatus().controls.isEmpty());
    EXPECT_TRUE(player->state().playlist.entries.isEmpty());
    // True came from the start of playback, false from the release.
    EXPECT_EQ(session.requests, (QList<bool>{true, false}));
    published.clear();
    // The player still works after the release, but the handler has no item again and so stays
    // silent.
    runTask(player->open(u"/media/film.mkv"_qs));
    playFor(2s);
    EXPECT_TRUE(published.isEmpty());
}

TEST_F(PlaybackAudioHandlerTest, ReleaseRacingANewOwnerLeavesTheNewOwnersItem) {
    openAndPlay();
    // The video player leaves without waiting; music takes over during the stop.
    QCoro::Task<void> releasing = handler->release();
    handler->setCurrentMedia(u"song"_qs, u"Song"_qs, u"Artist"_qs);
    QCoro::Task<void> opening = player->open(u"/media/film.mkv"_qs);
    runTask(std::move(releasing));
    runTask(std::move(opening));
    ASSERT_TRUE(handler->currentMedia().has_value());
    EXPECT_EQ(handler->currentMedia()->id, u"song");
    EXPECT_FALSE(handler->released());
    EXPECT_TRUE(handler->playbackStatus().playing);
}

TEST_F(PlaybackAudioHandlerTest, StopSlotIsClearedOnlyByItsOwner) {
    // Each owner gets its own number, which is what lets the slot tell a late clear from a
    // rightful one.
    const quint64 video = PlaybackAudioHandler::newStopOwner();
    const quint64 music = PlaybackAudioHandler::newStopOwner();
    int musicStops = 0;
    handler->setOnStop(video, [] {});
    handler->setOnStop(music, [&musicStops] { ++musicStops; });
    // The video player leaves after music replaced its routine: the slot keeps music's.
    EXPECT_FALSE(handler->clearOnStop(video));
    ASSERT_TRUE(handler->onStop().has_value());
    EXPECT_TRUE(handler->holdsStop(music));
    // Running the routine doesn't empty the slot: music can still clear it afterwards.
    handler->onStop()->routine();
    EXPECT_EQ(musicStops, 1);
    EXPECT_TRUE(handler->clearOnStop(music));
    EXPECT_FALSE(handler->onStop().has_value());
}

TEST_F(PlaybackAudioHandlerTest, InterruptionPausesOnlyAPlayingPlayer) {
    openAndPlay();
    runTask(player->pause());
    // A paused player must get no second pause, so the test compares the number of calls before
    // and after the signal.
    const int calls = static_cast<int>(player->calls().size());
    Q_EMIT session.interruption();
    // Gives a pause that was only queued the chance to run, as the count would otherwise prove
    // nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(player->calls().size(), calls);
    runTask(player->play());
    Q_EMIT session.interruption();
    EXPECT_TRUE(testing_support::waitUntil([&] { return !player->state().playing; }));
}

TEST_F(PlaybackAudioHandlerTest, NoisyOutputPauses) {
    openAndPlay();
    Q_EMIT session.becomingNoisy();
    EXPECT_TRUE(testing_support::waitUntil([&] { return !player->state().playing; }));
}

// A player whose pause fails, as libmpv's can once its core is gone.
class RefusingPausePlayer final : public FakeMediaPlayer {
public:
    using FakeMediaPlayer::FakeMediaPlayer;
    // The co_return is never reached, but it makes this function a coroutine. The exception is
    // therefore kept in the task and thrown to whoever awaits it, not out of the call itself. The
    // attempt is counted before the throw.
    QCoro::Task<void> pause() override {
        ++pauses;
        throw std::runtime_error("pause refused");
        co_return;
    }
    int pauses = 0;
};

struct SessionPauseCase {
    const char* name;
    // Signals are member functions, so a pointer to one lets the same test run for both events.
    void (AudioSession::*event)();
    friend void PrintTo(const SessionPauseCase& value, std::ostream* out) { *out << value.name; }
};

class SessionPause : public ::testing::TestWithParam<SessionPauseCase> {};

TEST_P(SessionPause, AFailedPauseIsReportedNotLost) {
    FakeClock clock;
    FakeAudioSession session;
    auto owned = std::make_unique<RefusingPausePlayer>(&clock);
    RefusingPausePlayer* player = owned.get();
    PlaybackAudioHandler handler(std::move(owned), clock.source(), &session);
    handler.setCurrentMedia(u"film"_qs, u"Film"_qs);
    runTask(player->open(u"/media/film.mkv"_qs));
    ASSERT_TRUE(player->state().playing);

    QStringList reported;
    // Nobody awaits a pause started by a signal, so its error can surface only through this
    // reporter.
    async::setUncaughtErrorReporter([&reported](std::exception_ptr error, const QString&) {
        reported << async::describeException(error);
    });
    // Calls the signal that the case points to. The outer parentheses are needed because a call
    // binds tighter than the member pointer operator.
    Q_EMIT(session.*GetParam().event)();
    EXPECT_TRUE(testing_support::waitUntil([&] { return !reported.isEmpty(); }));
    // The reporter holds a reference to a local list, so it has to be removed before the test
    // ends.
    async::setUncaughtErrorReporter({});
    EXPECT_EQ(player->pauses, 1);
    EXPECT_EQ(reported, QStringList{u"pause refused"_qs});
}

INSTANTIATE_TEST_SUITE_P(
    Events, SessionPause,
    ::testing::Values(SessionPauseCase{"Interruption", &AudioSession::interruption},
                      SessionPauseCase{"NoisyOutput", &AudioSession::becomingNoisy}),
    testing_support::CaseName{});

TEST(PlaybackAudioHandlerStartUp, TheDefaultHandlerRunsLibmpvAndQuitsWhilePlaying) {
    auto handler = std::make_unique<PlaybackAudioHandler>();
    ASSERT_NE(qobject_cast<MediaPlayer*>(&handler->player()), nullptr);
    // A real mpv handle shows that the default constructor made a working libmpv player.
    ASSERT_NE(handler->player().mpv(), nullptr);
    handler->setCurrentMedia(u"clip"_qs, u"Clip"_qs);
    runTask(handler->player().open(testing_support::PlayerMediaFixtures::instance().clip(3)));
    // libmpv loads in its own time, so playing has to be waited for.
    ASSERT_TRUE(testing_support::waitUntil([&] { return handler->playbackStatus().playing; }));
    // Destroying the handler during playback is the check itself: it must return without a crash
    // or a hang.
    handler.reset(); // the process quits with the item playing
}

} // namespace
