// "trimVideo" on the desktop channel, on the host's clip worker with real FFmpeg: the answer is
// the new clip's path in the asked folder, after its progress under the call's job number that
// ends at the clip's length; a call the cutter cannot do answers null, never says it is
// complete and leaves the folder empty.

#include "host/desktop_channel_host.h"

#include "engine/desktop_channel_names.h"
#include "engine/local_messenger_pair.h"
#include "engine/method_channel.h"

#include "support/fake_shell_services.h"
#include "support/fake_window_control.h"
#include "support/media_fixtures.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using namespace std::chrono_literals;
using engine::EncodableMap;
using engine::EncodableValue;
using testing_support::runTask;
namespace dc = engine::desktop_channel;

TEST(ClipChannel, AnswersTheClipsPathOrNull) {
    QTemporaryDir dir;
    const QString source =
        testing_support::MediaFixtures(dir.path())
            .make(u"source.mp4"_qs,
                  {u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"testsrc2=d=4:s=160x120:r=25"_qs, u"-c:v"_qs,
                   u"libx264"_qs, u"-g"_qs, u"25"_qs, u"-pix_fmt"_qs, u"yuv420p"_qs});
    ASSERT_FALSE(source.isEmpty());
    engine::LocalMessengerPair messengers;
    testing_support::FakeWindowControl window;
    DesktopChannelHost host(messengers.host(),
                            std::make_shared<testing_support::FakeShellServices>(), window);
    engine::MethodChannel app(messengers.app(), dc::kChannel);
    // (job, done, total) of each "clipProgress".
    std::vector<std::array<std::int64_t, 3>> progress;
    app.setMethodCallHandler([&](engine::MethodCall call, engine::MethodResult result) {
        const EncodableMap* map = call.arguments.asMap();
        if (call.method == dc::kClipProgress && map) {
            const auto number = [&](const QString& key) {
                const EncodableValue* value = map->find(key);
                return value && value->asInteger() ? *value->asInteger() : std::int64_t(-1);
            };
            progress.push_back({number(dc::kJob), number(dc::kDone), number(dc::kTotal)});
        }
        result.success();
    });
    const QString folder = dir.filePath(u"Videos/Vexalune"_qs);

    const EncodableValue answer =
        runTask(app.invoke(dc::kTrimVideo, EncodableMap{{dc::kPath, source},
                                                        {dc::kStartMs, std::int64_t(1000)},
                                                        {dc::kEndMs, std::int64_t(3000)},
                                                        {dc::kName, u"source 00-00-01"_qs},
                                                        {dc::kFolder, folder},
                                                        {dc::kJob, std::int64_t(7)}}),
                10s);
    ASSERT_NE(answer.asString(), nullptr);
    EXPECT_EQ(*answer.asString(), QDir(folder).filePath(u"source 00-00-01.mp4"_qs));
    EXPECT_TRUE(QFileInfo(*answer.asString()).size() > 0);
    // The first packet's, then at most one per interval, and the end before the answer: from
    // the keyframe at 1 s to 3 s.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.back(), (std::array<std::int64_t, 3>{7, 2000, 2000}));
    for (size_t i = 0; i + 1 < progress.size(); ++i) {
        EXPECT_EQ(progress[i][0], 7);
        EXPECT_LT(progress[i][1], 2000) << "complete only at the end";
        EXPECT_LE(progress[i][1], progress[i + 1][1]) << "never goes back";
    }
    const size_t told = progress.size();
    QCoreApplication::processEvents();
    EXPECT_EQ(progress.size(), told) << "nothing after the answer";

    const QString empty = dir.filePath(u"empty"_qs);
    EXPECT_TRUE(runTask(app.invoke(dc::kTrimVideo, EncodableMap{{dc::kPath, source},
                                                                {dc::kFolder, empty},
                                                                {dc::kName, u"x"_qs}}),
                        10s)
                    .isNull())
        << "no stretch given";
    EXPECT_TRUE(QDir(empty).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(progress.size(), told) << "a call without a job number and a stretch tells none";
}

} // namespace
