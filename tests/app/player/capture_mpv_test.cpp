// The screenshot on real libmpv: a red ffmpeg-made clip, paused a second in, is saved as a JPEG of
// the video's size that is red at its middle, named after the title and the position, in a new
// file beside an earlier one.

#include "app/platform/media_player.h"
#include "app/player/capture_service.h"

#include "support/player_media_fixtures.h"
#include "support/run_task.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::runTask;
using testing_support::waitUntil;

TEST(CaptureMpv, AScreenshotIsTheCurrentPictureAtTheVideosSize) {
    const QString clip = testing_support::PlayerMediaFixtures::instance().redClip(3);
    ASSERT_FALSE(clip.isEmpty());
    MediaPlayer player(MediaPlayerConfig{.vo = u"null"_qs, .ao = u"null"_qs});
    OpenOptions paused;
    paused.play = false;
    runTask(player.open(clip, paused), 10s);
    runTask(player.seek(1s));
    ASSERT_TRUE(
        waitUntil([&] { return player.state().width > 0 && player.state().position >= 1s; }, 5s));

    QTemporaryDir dir;
    const QString folder = dir.filePath(u"Pictures/Vexalune"_qs);
    const std::optional<QString> first =
        runTask(CaptureService::saveScreenshot(player, u"Red clip.mp4"_qs, folder), 10s);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(QFileInfo(*first).fileName(), u"Red clip 00-00-01.jpg"_qs);
    const QImage image(*first);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(player.state().width, player.state().height));
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 50);
    EXPECT_LT(middle.blue(), 50);

    const std::optional<QString> second =
        runTask(CaptureService::saveScreenshot(player, u"Red clip.mp4"_qs, folder), 10s);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(QFileInfo(*second).fileName(), u"Red clip 00-00-01 (2).jpg"_qs);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    runTask(player.stop());
}

} // namespace
