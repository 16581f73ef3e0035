// "Save A-B as a clip" from the application's side to the real host and FFmpeg: the clip of an
// ffmpeg-made video is saved, and the host's progress reaches the caller as a share that never
// goes back and is whole only at the end.

#include "app/library/scan/desktop_media.h"
#include "app/player/capture_service.h"
#include "host/desktop_channel_host.h"

#include "engine/local_messenger_pair.h"

#include "support/fake_shell_services.h"
#include "support/fake_window_control.h"
#include "support/media_fixtures.h"
#include "support/run_task.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::runTask;

TEST(ClipOverTheHost, IsSavedWithItsProgressRisingToTheWholeClip) {
    QTemporaryDir dir;
    const QString source =
        testing_support::MediaFixtures(dir.path())
            .make(u"source.mp4"_qs,
                  {u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"testsrc2=d=6:s=160x120:r=25"_qs, u"-c:v"_qs,
                   u"libx264"_qs, u"-g"_qs, u"25"_qs, u"-pix_fmt"_qs, u"yuv420p"_qs});
    ASSERT_FALSE(source.isEmpty());
    DesktopMedia::resetForTesting();
    DesktopMedia::setActiveForTesting(true);
    DesktopMedia::setCacheFolderForTesting(QString());
    engine::LocalMessengerPair messengers;
    testing_support::FakeWindowControl window;
    DesktopChannelHost host(messengers.host(),
                            std::make_shared<testing_support::FakeShellServices>(), window);
    DesktopMedia::init({}, messengers.app());

    QList<double> told;
    const QString folder = dir.filePath(u"Videos/Vexalune"_qs);
    const std::optional<QString> saved =
        runTask(CaptureService::saveClip(source, 1500ms, 5000ms, u"source.mp4"_qs, folder,
                                         [&](double fraction) { told.append(fraction); }),
                20s);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(QFileInfo(*saved).dir().path(), folder);
    EXPECT_GT(QFileInfo(*saved).size(), 0);
    ASSERT_GE(told.size(), 2) << "the first packet's share and the end";
    EXPECT_GE(told.first(), 0.0);
    EXPECT_EQ(told.last(), 1.0);
    for (qsizetype i = 1; i < told.size(); ++i) {
        EXPECT_GE(told[i], told[i - 1]) << i;
        EXPECT_LT(told[i - 1], 1.0) << "whole only at the end";
    }

    // A clip that cannot be cut tells no whole clip.
    told.clear();
    EXPECT_FALSE(runTask(CaptureService::saveClip(dir.filePath(u"missing.mp4"_qs), 0ms, 1000ms,
                                                  u"missing.mp4"_qs, folder,
                                                  [&](double fraction) { told.append(fraction); }),
                         20s)
                     .has_value());
    EXPECT_FALSE(told.contains(1.0));
    DesktopMedia::resetForTesting();
}

} // namespace
