// The screen's capture alone: a clip's outcome and a screenshot's, when their work ends after
// the screen went, say nothing; a clip says "Saving clip..." at once while the cut runs, and its
// progress moves from 0 as the cut tells it until the outcome; only the clip started last moves
// it.

#include "app/player/player_screen_services.h"
#include "app/player/screen_capture.h"

#include "support/fake_media_player.h"
#include "support/gate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace {

using namespace std::chrono_literals;

class ScreenCaptureTest : public ::testing::Test {
protected:
    ScreenCaptureTest() {
        services = PlayerScreenServices::withStandIns({});
        services.cutsClips = [] { return true; };
        services.saveClip =
            [this](QString, std::chrono::milliseconds, std::chrono::milliseconds, QString,
                   std::function<void(double)> progress) -> QCoro::Task<std::optional<QString>> {
            cuts.append(progress);
            co_await gate.wait();
            co_return u"/videos/Vexalune/a.mp4"_qs;
        };
        services.picturesFolder = [this]() -> QCoro::Task<QString> {
            co_await gate.wait();
            co_return u"/pictures/Vexalune"_qs;
        };
    }

    std::unique_ptr<ScreenCapture> make() {
        return std::make_unique<ScreenCapture>(
            player, services,
            ScreenCapture::Hooks{
                .title = [] { return u"a.mp4"_qs; },
                .isAudio = [] { return false; },
                .pointA = [] { return std::optional(1000ms); },
                .pointB = [] { return std::optional(3000ms); },
                .libraryFile = [] { return std::optional(u"/videos/a.mp4"_qs); },
                .showMessage = [this](const QString& text) { messages.append(text); },
                .clipProgress = [this](double fraction) { shown.append(fraction); },
            });
    }

    static void settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

    testing_support::FakeMediaPlayer player;
    PlayerScreenServices services;
    testing_support::Gate gate;
    QStringList messages;
    QList<double> shown;
    // The progress callback of each cut asked for.
    QList<std::function<void(double)>> cuts;
};

TEST_F(ScreenCaptureTest, WorkEndingAfterTheScreenWentSaysNothing) {
    auto capture = make();
    capture->saveClip();
    capture->takeScreenshot();
    EXPECT_EQ(messages, QStringList{u"Saving clip..."_qs});
    capture.reset();
    gate.open();
    settle();
    EXPECT_EQ(messages, QStringList{u"Saving clip..."_qs});
}

TEST_F(ScreenCaptureTest, TheProgressOfTheClipStartedLastShowsUntilItsOutcome) {
    auto capture = make();
    capture->saveClip();
    ASSERT_EQ(cuts.size(), 1);
    cuts[0](0.25);
    cuts[0](0.75);
    EXPECT_EQ(shown, (QList<double>{0, 0.25, 0.75}));
    // A second clip takes the progress over; the first one's goes unseen.
    capture->saveClip();
    ASSERT_EQ(cuts.size(), 2);
    cuts[0](0.9);
    cuts[1](0.5);
    EXPECT_EQ(shown, (QList<double>{0, 0.25, 0.75, 0, 0.5}));
    gate.open();
    settle();
    EXPECT_EQ(shown.last(), -1) << "the outcome ends the progress";
    EXPECT_EQ(messages,
              (QStringList{u"Saving clip..."_qs, u"Saving clip..."_qs,
                           u"Saved to Movies/Vexalune"_qs, u"Saved to Movies/Vexalune"_qs}));
    // After the screen went, a late report shows nothing.
    const qsizetype count = shown.size();
    capture.reset();
    cuts[1](0.8);
    EXPECT_EQ(shown.size(), count);
}

TEST_F(ScreenCaptureTest, AClipsOutcomeFollowsItsSavingMessage) {
    auto capture = make();
    capture->saveClip();
    gate.open();
    settle();
    EXPECT_EQ(messages, (QStringList{u"Saving clip..."_qs, u"Saved to Movies/Vexalune"_qs}));
}

} // namespace
