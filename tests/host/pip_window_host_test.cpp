// Picture-in-picture on a real window under Xvfb: "enter" makes the window frameless and on top
// of the others, in the video's shape in the lower right corner, and says so on the events
// channel; "leave" and a double click bring back its flags and geometry; with automatic entry on,
// minimising enters it instead; the floating window's place for every screen and shape.

#include "host/pip_window_host.h"

#include "app/platform/phone_channel_names.h"

#include "engine/local_messenger_pair.h"
#include "engine/method_channel.h"

#include "support/case_name.h"
#include "support/run_task.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using engine::EncodableMap;
using engine::EncodableValue;
using testing_support::runTask;
using testing_support::waitUntil;
namespace pc = phone_channels;

struct PlaceCase {
    const char* name;
    QRect available;
    QSize shape;
    QRect place;
};

class PipPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PipPlaces, AreInTheLowerRightCornerInTheShape) {
    EXPECT_EQ(PipWindowHost::pipGeometry(GetParam().available, GetParam().shape), GetParam().place);
}

// The corner follows from the size: right edge minus width minus 16, bottom edge minus height
// minus 16. At 3840 wide a quarter is 960, cut to 480, so x is 3840 - 480 - 16 = 3344. At 640 a
// quarter is 160, raised to 240. In portrait, 320 wide would be about 569 high; held to 400, the
// width becomes 225. The last case adds the screen's own left edge: 1280 + 1280 - 320 - 16 = 2224.
INSTANTIATE_TEST_SUITE_P(Cases, PipPlaces,
                         ::testing::Values(
                             // A quarter of 1280 is 320: 320 x 180, 16 from the corner.
                             PlaceCase{"Wide", QRect(0, 0, 1280, 800), QSize(1920, 1080),
                                       QRect(944, 604, 320, 180)},
                             PlaceCase{"AtMost480Wide", QRect(0, 0, 3840, 2160), QSize(1920, 1080),
                                       QRect(3344, 1874, 480, 270)},
                             PlaceCase{"AtLeast240Wide", QRect(0, 0, 640, 480), QSize(1920, 1080),
                                       QRect(384, 329, 240, 135)},
                             // Portrait: the height is held to half the screen's.
                             PlaceCase{"Portrait", QRect(0, 0, 1280, 800), QSize(1080, 1920),
                                       QRect(1039, 384, 225, 400)},
                             PlaceCase{"NoShapeIsSixteenByNine", QRect(0, 0, 1280, 800), QSize(),
                                       QRect(944, 604, 320, 180)},
                             PlaceCase{"AScreenAfterAnother", QRect(1280, 0, 1280, 800),
                                       QSize(4, 3), QRect(2224, 544, 320, 240)}),
                         testing_support::CaseName{});

class PipWindowHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        events.setMethodCallHandler([this](engine::MethodCall call, engine::MethodResult result) {
            // Tests whether the argument is a bool at all, not whether it is true, so a false is
            // recorded as well.
            if (call.method == pc::pipModeEvent && call.arguments.asBool()) {
                modes.append(*call.arguments.asBool());
            }
            result.success();
        });
        window.setGeometry(QRect(100, 120, 800, 500));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Read back after the window is exposed, so that later comparisons use the geometry it
        // really got and not the one requested.
        before = window.geometry();
        flagsBefore = window.flags();
    }
    // The handler appends to modes, which is destroyed before events because it is declared after
    // it, so the handler is taken off first.
    void TearDown() override { events.setMethodCallHandler({}); }

    // Sends the call from the app's end and waits for the host's answer.
    EncodableValue call(const QString& method, EncodableValue arguments = {}) {
        return runTask(pip.invoke(method, std::move(arguments)));
    }
    static EncodableMap shape(int width, int height) {
        return {{pc::pipWidthArgument, std::int64_t(width)},
                {pc::pipHeightArgument, std::int64_t(height)}};
    }
    bool floating() const {
        return window.flags().testFlag(Qt::FramelessWindowHint) &&
               window.flags().testFlag(Qt::WindowStaysOnTopHint);
    }
    // The condition is never met, so this spends the full 100 ms letting window events through.
    // The result is ignored on purpose.
    void settle() {
        waitUntil([] { return false; }, 100ms);
    }

    // The order of these members matters: the host and both channels are built on the messengers,
    // and the host refers to the window, so those two come first and are destroyed last.
    engine::LocalMessengerPair messengers;
    QWindow window;
    PipWindowHost host{messengers.host(), window};
    engine::MethodChannel pip{messengers.app(), pc::pip};
    engine::MethodChannel events{messengers.app(), pc::pipEvents};
    QList<bool> modes;
    QRect before;
    Qt::WindowFlags flagsBefore;
};

TEST_F(PipWindowHostTest, EnteringFloatsTheWindowInTheVideosShapeAndLeavingBringsItBack) {
    EXPECT_EQ(call(pc::pipIsSupportedMethod).asBool(), true);
    EXPECT_EQ(call(pc::pipEnterMethod, shape(1920, 1080)).asBool(), true);
    settle();
    EXPECT_TRUE(floating());
    EXPECT_TRUE(host.active());
    const QRect small = window.geometry();
    EXPECT_LT(small.width(), before.width());
    // Whole pixels cannot always hit the ratio exactly, hence the tolerance.
    EXPECT_NEAR(double(small.width()) / small.height(), 16.0 / 9.0, 0.02);
    EXPECT_EQ(small,
              PipWindowHost::pipGeometry(window.screen()->availableGeometry(), {1920, 1080}));

    // A new shape while floating reshapes it.
    call(pc::pipAspectMethod, shape(4, 3));
    settle();
    EXPECT_NEAR(double(window.geometry().width()) / window.geometry().height(), 4.0 / 3.0, 0.02);

    // Must restore what was there before entering, not the first floating shape, although the
    // window was reshaped in between.
    call(pc::pipLeaveMethod);
    settle();
    EXPECT_FALSE(floating());
    EXPECT_EQ(window.flags(), flagsBefore);
    EXPECT_EQ(window.geometry(), before);
    // The lists must match exactly, so the reshape in between may not have sent an event of its
    // own.
    EXPECT_TRUE(waitUntil([&] { return modes == QList<bool>{true, false}; }, 2s)) << modes.size();
}

TEST_F(PipWindowHostTest, ADoubleClickOnTheFloatingWindowBringsItBack) {
    call(pc::pipEnterMethod, shape(1280, 720));
    settle();
    ASSERT_TRUE(floating());
    // The point lies well inside the floating window, and no leave call is made: the click alone
    // has to end it.
    QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(20, 20));
    settle();
    EXPECT_FALSE(floating());
    EXPECT_EQ(window.geometry(), before);
}

TEST_F(PipWindowHostTest, MinimisingEntersItOnlyWithAutomaticEntryOn) {
    // Gives the host a shape without entering, so the later automatic entry has one to use.
    call(pc::pipAspectMethod, shape(1920, 1080));
    window.setWindowState(Qt::WindowMinimized);
    settle();
    EXPECT_FALSE(host.active()) << "automatic entry is off";
    // Brought back to normal first, so that minimising again is a real change of state.
    window.setWindowState(Qt::WindowNoState);
    window.setGeometry(before);
    settle();

    call(pc::pipAutoEnterMethod, EncodableValue(true));
    window.setWindowState(Qt::WindowMinimized);
    settle();
    EXPECT_TRUE(host.active());
    EXPECT_TRUE(floating());
    // Entering must also undo the minimising, or the floating window would not be visible.
    EXPECT_FALSE(window.windowStates().testFlag(Qt::WindowMinimized));
}

TEST_F(PipWindowHostTest, ABadShapeKeepsTheOneBefore) {
    call(pc::pipAspectMethod, shape(4, 3));
    // The bad shape does not refuse the entry: the window floats, in the 4:3 given before. That is
    // about 1.33, far enough from the 1.78 of sixteen by nine to tell the two apart.
    call(pc::pipEnterMethod, shape(0, -5));
    settle();
    EXPECT_NEAR(double(window.geometry().width()) / window.geometry().height(), 4.0 / 3.0, 0.02);
    call(pc::pipLeaveMethod);
}

} // namespace
