// The menu's "Take screenshot" and "Save A-B as a clip" on the player screen: a player that gives
// no picture says "Couldn't take a screenshot" and writes nothing; an audio item takes none. A
// clip needs both A-B points of a library video and a platform that cuts clips, says "Saving
// clip..." while the cut runs, and then its outcome.

#include "tests/app/player/player_screen_fixture.h"

#include "support/case_name.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace player_test {
namespace {

// Opens the player screen with a temporary pictures folder and a clip service that records its
// calls and gives a prepared answer, so no test really cuts a video.
class PlayerCaptureTest : public PlayerScreenTest {
protected:
    PlayerScreenState& openWithFolder(QList<PlayItem> items) {
        PlayerScreenServices s = services();
        s.picturesFolder = [this]() -> QCoro::Task<QString> {
            // Only the path is handed out and the folder isn't created, so its existence later
            // would show that something was written.
            const QString path = folder.filePath(u"Vexalune"_qs);
            co_return path;
        };
        // The services read the fixture's members when they are called, not when the screen is
        // built, so a test can change the answer on an open screen.
        s.cutsClips = [this] { return cutsClips; };
        s.saveClip =
            [this](QString file, std::chrono::milliseconds a, std::chrono::milliseconds b,
                   QString title,
                   std::function<void(double)> progress) -> QCoro::Task<std::optional<QString>> {
            // Reports half done before finishing, so that a progress of -1 afterwards shows it was
            // reset.
            progress(0.5);
            clipCalls.append(u"%1 %2-%3 %4"_qs.arg(file).arg(a.count()).arg(b.count()).arg(title));
            const std::optional<QString> answer = clipAnswer;
            co_return answer;
        };
        screen = std::make_unique<PlayerScreenState>(*handler, s);
        screen->setItems(std::move(items));
        screen->start();
        settle();
        return *screen;
    }

    // Sets A at `a` and B at `b` through the controls' A-B button.
    void setPoints(PlayerScreenState& state, std::chrono::milliseconds a,
                   std::chrono::milliseconds b) {
        // The first press stores A and the second B, each at the current position, so the screen
        // has to settle after each jump. This expects that no point is set yet.
        fake->jumpTo(a);
        settle();
        state.controls()->cycleLoop();
        fake->jumpTo(b);
        settle();
        state.controls()->cycleLoop();
    }

    // The message text is the first argument of each recorded signal.
    static QStringList texts(const QSignalSpy& spy) {
        QStringList result;
        for (const QList<QVariant>& message : spy) {
            result.append(message.at(0).toString());
        }
        return result;
    }

    QTemporaryDir folder;
    bool cutsClips = true;
    std::optional<QString> clipAnswer = u"/home/u/Videos/Vexalune/a 00-00-05.mp4"_qs;
    QStringList clipCalls;
};

TEST_F(PlayerCaptureTest, APlayerWithoutAPictureSaysTheScreenshotFailedAndWritesNothing) {
    PlayerScreenState& state = openWithFolder({video(u"/videos/a.mp4"_qs)});
    QSignalSpy messages(&state, &PlayerScreenState::messageRequested);
    state.takeScreenshot();
    settle();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), u"Couldn't take a screenshot"_qs);
    EXPECT_FALSE(QDir(folder.filePath(u"Vexalune"_qs)).exists());
    // The picture was asked for, so the message comes from a failed attempt and not from a refusal
    // beforehand.
    EXPECT_TRUE(fake->mpvCommands().contains(QStringList{u"screenshot-raw"_qs, u"video"_qs}));
}

TEST_F(PlayerCaptureTest, AnAudioItemTakesNoScreenshot) {
    PlayerScreenState& state = openWithFolder({song(u"/music/a.mp3"_qs)});
    QSignalSpy messages(&state, &PlayerScreenState::messageRequested);
    state.takeScreenshot();
    settle();
    // An audio item is passed over silently: no message and no command to mpv.
    EXPECT_EQ(messages.count(), 0);
    EXPECT_FALSE(fake->mpvCommands().contains(QStringList{u"screenshot-raw"_qs, u"video"_qs}));
}

TEST_F(PlayerCaptureTest, AClipOfTheABStretchSaysSavingThenWhereItWent) {
    PlayerScreenState& state = openWithFolder({video(u"/videos/a.mp4"_qs)});
    setPoints(state, 5250ms, 42900ms);
    QSignalSpy messages(&state, &PlayerScreenState::messageRequested);
    state.saveClip();
    settle();
    // The service gets the exact points in milliseconds, 5250 to 42900, with the file name as
    // title.
    EXPECT_EQ(clipCalls, QStringList{u"/videos/a.mp4 5250-42900 a.mp4"_qs});
    EXPECT_EQ(texts(messages), (QStringList{u"Saving clip..."_qs, u"Saved to Movies/Vexalune"_qs}));
    EXPECT_EQ(state.clipProgress(), -1) << "no clip runs once its outcome is said";

    // An empty answer stands for a failed cut. The points are still set, so saving again needs no
    // new ones.
    clipAnswer.reset();
    state.saveClip();
    settle();
    EXPECT_EQ(texts(messages).last(),
              u"Couldn't save the clip (this video format may not be supported)"_qs);
}

// One reason to refuse a clip: the flags say which conditions hold, and text is the message
// expected.
struct ClipRefusal {
    const char* name;
    bool points;
    bool libraryVideo;
    bool cuts;
    const char* text;
};

class ClipRefusals : public PlayerCaptureTest, public ::testing::WithParamInterface<ClipRefusal> {};

TEST_P(ClipRefusals, SayWhyAndCutNothing) {
    const ClipRefusal& c = GetParam();
    // Set before opening, so the screen finds the right answer whenever it asks.
    cutsClips = c.cuts;
    PlayerScreenState& state = openWithFolder(
        {c.libraryVideo ? video(u"/videos/a.mp4"_qs) : stream(u"https://example.com/a.m3u8"_qs)});
    if (c.points) {
        setPoints(state, 1000ms, 3000ms);
    } else {
        state.controls()->cycleLoop(); // A alone
    }
    // The spy starts after the points are set, so it records only what saving says.
    QSignalSpy messages(&state, &PlayerScreenState::messageRequested);
    state.saveClip();
    settle();
    // Comparing the whole list also shows that "Saving clip..." was never said.
    EXPECT_EQ(texts(messages), QStringList{QString::fromUtf8(c.text)});
    EXPECT_TRUE(clipCalls.isEmpty());
}

// Each case breaks just one of the three conditions. A stream with both buttons pressed gets the
// same text as a missing point B, while a platform that can't cut has its own message.
INSTANTIATE_TEST_SUITE_P(Cases, ClipRefusals,
                         ::testing::Values(ClipRefusal{"OnlyPointA", false, true, true,
                                                       "Set points A and B with A-B repeat first"},
                                           ClipRefusal{"AStream", true, false, true,
                                                       "Set points A and B with A-B repeat first"},
                                           ClipRefusal{"APlatformWithoutClips", true, true, false,
                                                       "This needs Android 10 or newer"}),
                         testing_support::CaseName{});

} // namespace
} // namespace player_test
