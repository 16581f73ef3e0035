// Picture-in-picture from the player's side, against a stand-in of the host on a messenger pair:
// nothing is sent beyond "isSupported" where the platform has none; where it has, automatic
// entry follows playing, audio items and background play, the shape goes once the video's size
// is known, entering before that asks for 16 by 9, the mode events switch the floating picture
// (the controls then hide), and the closing turns automatic entry off and brings the window back.

#include "tests/app/player/player_screen_fixture.h"

#include "app/platform/phone_channel_names.h"
#include "app/player/pip_service.h"
#include "app/player/player_menu.h"
#include "app/player/player_prefs.h"
#include "app/player/screen_pip.h"

#include "engine/local_messenger_pair.h"
#include "engine/method_channel.h"

#include "support/run_task.h"

#include <QSignalSpy>

namespace {

namespace pc = phone_channels;
using engine::EncodableValue;

// The host's side: records each call as "<method> <arguments>" and answers isSupported.
class PipHostStandIn {
public:
    // Opens both channels on the host end of the pair: pip receives the app's calls, events
    // carries the mode changes the other way.
    explicit PipHostStandIn(engine::LocalMessengerPair& messengers)
        : pip(messengers.host(), pc::pip), events(messengers.host(), pc::pipEvents) {
        pip.setMethodCallHandler([this](engine::MethodCall call, engine::MethodResult result) {
            QString text = call.method;
            // Writes the arguments by their kind: a bool as "setAutoEnterOnLeave true", a map as
            // "setAspectRatio 1920x1080", and anything else as the bare method name. The map is
            // read without checks, so it must hold both width and height as integers.
            if (const std::optional<bool> on = call.arguments.asBool()) {
                text += *on ? u" true"_qs : u" false"_qs;
            } else if (const engine::EncodableMap* map = call.arguments.asMap()) {
                text += u" %1x%2"_qs.arg(*map->find(pc::pipWidthArgument)->asInteger())
                            .arg(*map->find(pc::pipHeightArgument)->asInteger());
            }
            calls.append(text);
            // Support and entering share one answer, so a host without the feature also refuses to
            // enter. The other methods get an empty success, which lets a waiting caller go on.
            if (call.method == pc::pipIsSupportedMethod || call.method == pc::pipEnterMethod) {
                result.success(EncodableValue(supported));
            } else {
                result.success();
            }
        });
    }
    // The handler points to this object, so it is taken off before the object goes.
    ~PipHostStandIn() { pip.setMethodCallHandler({}); }

    // Sent one way, with no answer to wait for, so tests turn the event loop before looking at the
    // effect.
    void mode(bool on) { events.invokeOneWay(pc::pipModeEvent, EncodableValue(on)); }

    engine::MethodChannel pip;
    engine::MethodChannel events;
    bool supported = true;
    QStringList calls;
};

void settle() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

class ScreenPipTest : public ::testing::Test {
protected:
    void SetUp() override { PipService::useMessenger(&messengers.app()); }
    // PipService is given a pointer to a member of this fixture, so it is cleared before the
    // fixture and its messengers are destroyed.
    void TearDown() override { PipService::useMessenger(nullptr); }

    std::unique_ptr<ScreenPip> make() {
        // The hooks read the fixture's fields when called, so a test changes a field and then
        // calls the matching sync method.
        return std::make_unique<ScreenPip>(ScreenPip::Hooks{
            .autoEnterWanted = [this] { return wanted; },
            .videoSize = [this] { return size; },
        });
    }

    // Declared before the host, which is built from it and must be destroyed first.
    engine::LocalMessengerPair messengers;
    PipHostStandIn host{messengers};
    bool wanted = true;
    QSize size{1920, 1080};
};

TEST_F(ScreenPipTest, APlatformWithoutItIsAskedOnceAndToldNothingMore) {
    host.supported = false;
    std::unique_ptr<ScreenPip> pip = make();
    testing_support::runTask(pip->start());
    // From here on each call would send something on a platform with support, yet the host must
    // have heard only the first question.
    pip->syncAutoEnter();
    pip->syncAspect();
    pip->enter();
    pip->close(/*ownsPlayer=*/true);
    settle();
    EXPECT_FALSE(pip->supported());
    EXPECT_EQ(host.calls, QStringList{u"isSupported"_qs});
}

TEST_F(ScreenPipTest, WhereItIsTheAutomaticEntryAndTheShapeGoAtOnceAndFollow) {
    std::unique_ptr<ScreenPip> pip = make();
    testing_support::runTask(pip->start());
    settle();
    EXPECT_TRUE(pip->supported());
    // The order counts: support is asked first, and only after the yes do automatic entry and the
    // shape follow, without a sync call from the test.
    EXPECT_EQ(host.calls, (QStringList{u"isSupported"_qs, u"setAutoEnterOnLeave true"_qs,
                                       u"setAspectRatio 1920x1080"_qs}));
    wanted = false;
    pip->syncAutoEnter();
    // A default QSize is not valid and stands for a video whose size is not known yet.
    size = QSize();
    pip->syncAspect();
    settle();
    // Skips the three calls from the start, leaving only what the two syncs sent.
    EXPECT_EQ(host.calls.mid(3), QStringList{u"setAutoEnterOnLeave false"_qs})
        << "no shape before the video's size is known";
    pip->enter();
    settle();
    // The size is still unknown, so entering falls back to 16 by 9 and not to the earlier
    // 1920x1080.
    EXPECT_EQ(host.calls.last(), u"enter 16x9"_qs);
}

TEST_F(ScreenPipTest, TheModeEventsSwitchItAndTheClosingUndoesIt) {
    std::unique_ptr<ScreenPip> pip = make();
    testing_support::runTask(pip->start());
    QSignalSpy changed(pip.get(), &ScreenPip::changed);
    host.mode(true);
    settle();
    EXPECT_TRUE(pip->on());
    EXPECT_EQ(changed.count(), 1);
    // Leaves only the calls of the closing to compare.
    host.calls.clear();
    pip->close(/*ownsPlayer=*/true);
    settle();
    // Automatic entry is turned off before the window is brought back.
    EXPECT_EQ(host.calls, (QStringList{u"setAutoEnterOnLeave false"_qs, u"leave"_qs}));
    host.mode(false);
    settle();
    EXPECT_EQ(changed.count(), 1) << "nothing reaches a closed screen";
}

} // namespace

namespace player_test {
namespace {

class PlayerPipTest : public PlayerScreenTest {
protected:
    void SetUp() override {
        PlayerScreenTest::SetUp();
        PipService::useMessenger(&messengers.app());
    }
    void TearDown() override {
        // The screen is closed while the messenger is still set, because its closing may send
        // calls through it. The base fixture is taken down last.
        closeScreen();
        PipService::useMessenger(nullptr);
        PlayerScreenTest::TearDown();
    }

    engine::LocalMessengerPair messengers;
    ::PipHostStandIn host{messengers};
};

TEST_F(PlayerPipTest, TheMenuOffersItAndTheFloatingPictureHidesTheControls) {
    PlayerScreenState& state = open({video(u"/videos/a.mp4"_qs)});
    settle();
    ASSERT_TRUE(state.pipSupported());
    EXPECT_TRUE(PlayerMenu(state, 100).rows().contains(PlayerMenu::PictureInPicture));
    ASSERT_TRUE(state.controlsShown());
    host.mode(true);
    settle();
    EXPECT_TRUE(state.pip());
    // The controls were shown just before, so it is the mode event that hides them.
    EXPECT_FALSE(state.controlsShown());
    EXPECT_FALSE(state.errorVisible());
    host.mode(false);
    settle();
    EXPECT_FALSE(state.pip());
}

TEST_F(PlayerPipTest, BackgroundPlayOrAnAudioItemKeepsAutomaticEntryOff) {
    PlayerPrefs::bgAudio = true;
    PlayerScreenState& state = open({video(u"/videos/a.mp4"_qs)});
    settle();
    // Pausing and playing again changes the play state, which gives automatic entry a fresh chance
    // to be turned on. With background play on, it must stay off.
    testing_support::runTask(fake->pause());
    testing_support::runTask(fake->play());
    settle();
    EXPECT_FALSE(host.calls.contains(u"setAutoEnterOnLeave true"_qs));
    EXPECT_TRUE(host.calls.contains(u"setAutoEnterOnLeave false"_qs));
    // Switched through the menu during play, so the change alone must turn automatic entry on,
    // without another pause or play.
    PlayerMenu(state, 100).setBackground(false);
    settle();
    EXPECT_EQ(host.calls.last(), u"setAutoEnterOnLeave true"_qs) << "playing, background play off";
    closeScreen();
    open({song(u"/music/a.mp3"_qs)});
    // Drops the video's calls, whose "true" would otherwise fail the last check. The song then
    // goes through its own pause and play.
    host.calls.clear();
    testing_support::runTask(fake->pause());
    testing_support::runTask(fake->play());
    settle();
    EXPECT_FALSE(host.calls.contains(u"setAutoEnterOnLeave true"_qs));
}

} // namespace
} // namespace player_test
