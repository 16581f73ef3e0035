// The player screen drawing real video (xvfb with Mesa, libmpv's render API): the aspect modes
// of a red 4:3 clip in a 16:9 view, a half turn of a red-over-blue clip, the picture sheet's
// audio delay, frame steps and Reset as libmpv sees them, and an ASS file drawn in its own style.

#include "tests/app/player/file_video.h"
#include "tests/app/player/mpv_player_test.h"

#include "app/platform/media_player.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_picture.h"
#include "app/player/player_prefs.h"
#include "app/player/player_screen_state.h"

#include "support/player_media_fixtures.h"
#include "support/run_task.h"

#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

// Loads a QML window holding the player screen, plays a generated clip in it, then judges the
// result by the colour of grabbed pixels and by properties read back from libmpv. The fixture
// shares the handler and services before show() creates the page, and withdraws them only after
// the window and engine are gone. show() leaves state pointing at the running screen, and the
// tests drive it from there. Drawing and player commands finish some time after the call that
// starts them, so most checks poll with a time limit.
Q_IMPORT_QML_PLUGIN(VexalunePlugin)

#if defined(__SANITIZE_ADDRESS__)
// Mesa unloads its drivers before LeakSanitizer looks (see the video item's test).
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

namespace {

using namespace std::chrono_literals;
using player_test::FileVideo;
using testing_support::PlayerMediaFixtures;
using testing_support::runTask;
using testing_support::waitUntil;

// The limits are wide because a colour that has been through video decoding seldom comes back as
// exact 255, 0, 0. The three tests leave a gap between them: a dim red such as (100, 0, 0) passes
// none, so a half-drawn mix isn't taken for a result.
bool isRed(const QColor& c) {
    return c.red() > 180 && c.green() < 80 && c.blue() < 80;
}
bool isBlue(const QColor& c) {
    return c.blue() > 180 && c.red() < 80 && c.green() < 80;
}
bool isBlack(const QColor& c) {
    return c.red() < 30 && c.green() < 30 && c.blue() < 30;
}

class PlayerPictureViewTest : public player_test::MpvPlayerTest {
protected:
    PlayerPictureViewTest() : MpvPlayerTest(QStringLiteral("libmpv")) {}
    // Qt takes the graphics API only before the first window is made, so this is set once for the
    // suite and not in show().
    static void SetUpTestSuite() { QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL); }

    void SetUp() override {
        MpvPlayerTest::SetUp();
        // The address of this member is handed over below, so TearDown must take it back before
        // the fixture is destroyed.
        services = PlayerScreenServices::defaults();
        services.desktop = false;
        PlayerScreenState::setSharedForTesting(handler.get(), &services);
    }
    void TearDown() override {
        // The window goes before the engine that created its items, and both go before the shared
        // state that the page used.
        window.reset();
        engine.reset();
        // The condition never holds, so this is a plain wait of 200 ms. The same form is used
        // below wherever a fixed pause is wanted.
        waitUntil([] { return false; }, 200ms);
        PlayerScreenState::setSharedForTesting(nullptr, nullptr);
        MpvPlayerTest::TearDown();
    }

    // A failed ASSERT here returns from this helper only, so tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop before they use a null window or state.
    void show(const QString& file) {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Vexalune\n"
                          "Window { width: 800; height: 450; visible: true; color: \"black\"\n"
                          "  property alias page: player\n"
                          "  PlayerScreen { id: player; anchors.fill: parent } }",
                          QUrl());
        // The cast gives null both when the QML fails to load and when its root isn't a window;
        // the component's error text then goes into the failure message.
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_NE(window, nullptr) << component.errorString().toStdString();
        auto* page = window->property("page").value<QQuickItem*>();
        ASSERT_NE(page, nullptr);
        page->setProperty("items", PlayerScreenState::itemsValue(
                                       {PlayItem::asset(std::make_shared<FileVideo>(file))}));
        state = page->property("screenState").value<PlayerScreenState*>();
        ASSERT_NE(state, nullptr);
        state->start();
        // A width above zero means that libmpv knows the video's size, which the end of loading
        // alone doesn't prove.
        ASSERT_TRUE(waitUntil([&] { return !state->loading() && mpv->state().width > 0; }, 10s));
        // The controls fade out so that only the picture shows.
        state->toggleControls();
        waitUntil([] { return false; }, 600ms);
    }

    // Waits until the colour at the point passes the test (the picture may need a few frames).
    bool shows(int x, int y, bool (*test)(const QColor&)) {
        // Each poll grabs a new frame. The coordinates are pixels of the grabbed image, which
        // match the 800 by 450 layout at a scale factor of 1.
        return waitUntil([&] { return test(window->grabWindow().pixelColor(x, y)); }, 5s);
    }
    // Used in failure messages, which gtest builds only when a check fails. It grabs again, so the
    // colour printed can be newer than the last one tested.
    std::string colourAt(int x, int y) {
        return window->grabWindow().pixelColor(x, y).name().toStdString();
    }

    void setAspect(VideoAspect aspect) {
        // Steps through the modes as a user would; the loop ends only if the cycle reaches the
        // wanted aspect.
        while (state->picture()->aspect() != aspect) {
            state->picture()->cycleAspect();
        }
    }

    PlayerScreenServices services;
    // Declared before window, so that plain member destruction also removes the window first.
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    // Borrowed from the page; it must not be used once the window has been reset.
    PlayerScreenState* state = nullptr;
};

TEST_F(PlayerPictureViewTest, ARedFourByThreeClipShowsBarsForFitAndRedEdgesForStretchAndCrop) {
    ASSERT_NO_FATAL_FAILURE(show(PlayerMediaFixtures::instance().redClip(10)));
    // Fit: 600 wide in the middle, black at the sides.
    EXPECT_TRUE(shows(400, 225, isRed)) << colourAt(400, 225);
    // At 450 high a 4:3 picture is 450 * 4 / 3 = 600 wide, which leaves (800 - 600) / 2 = 100
    // pixels on each side. So x = 30 and x = 770 lie in the bars. The window is black before any
    // video too, hence the check for red in the middle first.
    EXPECT_TRUE(shows(30, 225, isBlack)) << colourAt(30, 225);
    EXPECT_TRUE(shows(770, 225, isBlack)) << colourAt(770, 225);

    // The point at x = 30 was black under fit, so red there shows that the picture now reaches the
    // edge.
    setAspect(VideoAspect::stretch);
    EXPECT_TRUE(shows(30, 225, isRed)) << colourAt(30, 225);
    EXPECT_TRUE(shows(770, 20, isRed)) << colourAt(770, 20);

    setAspect(VideoAspect::crop);
    EXPECT_TRUE(shows(30, 225, isRed)) << colourAt(30, 225);
    EXPECT_TRUE(shows(400, 5, isRed)) << colourAt(400, 5);
}

TEST_F(PlayerPictureViewTest, AHalfTurnPutsTheBlueHalfOnTop) {
    ASSERT_NO_FATAL_FAILURE(show(PlayerMediaFixtures::instance().redOverBlueClip(10)));
    EXPECT_TRUE(shows(400, 60, isRed)) << colourAt(400, 60);
    // Two quarter turns. The picture stays 4:3 and upright in shape, so the same column can be
    // tested before and after.
    state->picture()->rotate();
    state->picture()->rotate();
    EXPECT_TRUE(shows(400, 60, isBlue)) << colourAt(400, 60);
    EXPECT_TRUE(shows(400, 390, isRed)) << colourAt(400, 390);
}

TEST_F(PlayerPictureViewTest, TheSheetsValuesReachLibmpvAndResetClearsThem) {
    ASSERT_NO_FATAL_FAILURE(show(PlayerMediaFixtures::instance().clip(10)));
    PlayerPicture& picture = *state->picture();
    for (int i = 0; i < 3; ++i) {
        // Each nudge adds 0.1 s, so three give 0.3. The sum isn't exact in binary, hence the
        // tolerance in the comparison.
        picture.nudgeAudioDelay(true);
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::abs(runTask(mpv->propertyText(QStringLiteral("audio-delay"))).toDouble() -
                            0.3) < 1e-6;
        },
        3s));
    EXPECT_EQ(picture.audioDelayLabel(), QStringLiteral("Audio delay: 0.3s"));

    // Frame steps pause and move one frame each way.
    runTask(mpv->pause());
    // Lets the frame number settle after the pause; otherwise a late frame could shift the
    // starting number.
    waitUntil([] { return false; }, 300ms);
    const auto frame = [&] {
        return runTask(mpv->propertyText(QStringLiteral("estimated-frame-number"))).toLongLong();
    };
    const qint64 before = frame();
    runTask(picture.stepFrame(true));
    ASSERT_TRUE(waitUntil([&] { return frame() == before + 1; }, 3s)) << frame() << " " << before;
    runTask(picture.stepFrame(false));
    // Stepping back has a longer limit, as libmpv has to seek and decode again to reach an earlier
    // frame.
    ASSERT_TRUE(waitUntil([&] { return frame() == before; }, 5s)) << frame() << " " << before;

    picture.setAdjustment(PlayerPicture::Brightness, 40);
    picture.rotate();
    picture.rotate();
    // Gives the changes time to arrive, so that Reset has a real 40 to clear.
    waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(runTask(mpv->propertyText(QStringLiteral("brightness"))), QStringLiteral("40"));
    picture.reset();
    ASSERT_TRUE(waitUntil(
        [&] { return runTask(mpv->propertyText(QStringLiteral("brightness"))) == u"0"; }, 3s));
    // These two were not changed here; they are read once, after brightness has returned to 0.
    for (const char* name : {"contrast", "saturation"}) {
        EXPECT_EQ(runTask(mpv->propertyText(QString::fromLatin1(name))), QStringLiteral("0"));
    }
    EXPECT_EQ(runTask(mpv->propertyText(QStringLiteral("audio-delay"))).toDouble(), 0.0);
    EXPECT_EQ(picture.rotation(), 0);
    EXPECT_FALSE(picture.mirror());
}

// An ASS event that is a blue box over the whole frame: it shows only when libmpv draws the file
// itself, with the file's own drawing and colour (our text layer has neither).
TEST_F(PlayerPictureViewTest, AnAssFileIsDrawnInItsOwnStyleOverThePicture) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString ass = folder.filePath(QStringLiteral("box.ass"));
    QFile file(ass);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script's 320 by 240 grid equals the size of the drawn box, so the box covers the frame
    // at whatever size it is shown. ASS colours are written alpha, blue, green, red: &H00FF0000 is
    // opaque blue. The event ends at 9 s, so the blue check must pass before playback gets there.
    file.write("[Script Info]\nScriptType: v4.00+\nPlayResX: 320\nPlayResY: 240\n\n"
               "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
               "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, "
               "Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, "
               "MarginV, Encoding\n"
               "Style: Box,Sans,20,&H00FF0000,&H00FF0000,&H00000000,&H00000000,0,0,0,0,100,100,"
               "0,0,1,0,0,7,0,0,0,1\n\n"
               "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, "
               "Effect, Text\n"
               "Dialogue: 0,0:00:00.00,0:00:09.00,Box,,0,0,0,,"
               "{\\an7\\pos(0,0)\\p1}m 0 0 l 320 0 320 240 0 240{\\p0}\n");
    // Closing flushes the buffered text to disk before the player opens the file.
    file.close();
    ASSERT_NO_FATAL_FAILURE(show(PlayerMediaFixtures::instance().redClip(10)));
    // Red first, so that the blue seen later can only come from the subtitle.
    ASSERT_TRUE(shows(400, 225, isRed)) << colourAt(400, 225);
    // Nothing selects the new track here: adding the file must be enough to show it.
    state->addSubtitleFile(ass);
    EXPECT_TRUE(shows(400, 225, isBlue)) << colourAt(400, 225);
    state->selectSubtitle(std::nullopt);
    EXPECT_TRUE(shows(400, 225, isRed)) << colourAt(400, 225);
}

} // namespace
