// The menu's "Take screenshot" on the player screen: a player that gives no picture says
// "Couldn't take a screenshot" and writes nothing; an audio item takes none.

#include "tests/app/player/player_screen_fixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace player_test {
namespace {

class PlayerCaptureTest : public PlayerScreenTest {
protected:
    PlayerScreenState& openWithFolder(QList<PlayItem> items) {
        PlayerScreenServices s = services();
        s.picturesFolder = [this]() -> QCoro::Task<QString> {
            const QString path = folder.filePath(u"Vexalune"_qs);
            co_return path;
        };
        screen = std::make_unique<PlayerScreenState>(*handler, s);
        screen->setItems(std::move(items));
        screen->start();
        settle();
        return *screen;
    }

    QTemporaryDir folder;
};

TEST_F(PlayerCaptureTest, APlayerWithoutAPictureSaysTheScreenshotFailedAndWritesNothing) {
    PlayerScreenState& state = openWithFolder({video(u"/videos/a.mp4"_qs)});
    QSignalSpy messages(&state, &PlayerScreenState::messageRequested);
    state.takeScreenshot();
    settle();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), u"Couldn't take a screenshot"_qs);
    EXPECT_FALSE(QDir(folder.filePath(u"Vexalune"_qs)).exists());
    EXPECT_TRUE(fake->mpvCommands().contains(QStringList{u"screenshot-raw"_qs, u"video"_qs}));
}

TEST_F(PlayerCaptureTest, AnAudioItemTakesNoScreenshot) {
    PlayerScreenState& state = openWithFolder({song(u"/music/a.mp3"_qs)});
    QSignalSpy messages(&state, &PlayerScreenState::messageRequested);
    state.takeScreenshot();
    settle();
    EXPECT_EQ(messages.count(), 0);
    EXPECT_FALSE(fake->mpvCommands().contains(QStringList{u"screenshot-raw"_qs, u"video"_qs}));
}

} // namespace
} // namespace player_test
