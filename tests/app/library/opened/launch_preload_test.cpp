// The head start of the launch file: which launch files get one, where it starts, and that the
// home screen still takes the launch files afterwards.
#include "app/player/launch_preload.h"

#include "app/library/scan/desktop_media.h"
#include "app/network/stream_progress_store.h"
#include "app/platform/mpv_names.h"
#include "app/player/playback_audio_handler.h"

#include "tests/app/library/desktop_media_fixture.h"

#include "support/case_name.h"
#include "support/fake_media_player.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using media_test::DesktopMediaTest;
using testing_support::FakeMediaPlayer;
using testing_support::runTask;
using namespace std::chrono_literals;

namespace {

struct PreloadCase {
    const char* name;
    std::vector<const char*> arguments; // relative ones lie in the test's folder
    const char* preloaded;              // relative; null: no head start
    std::optional<qint64> keptMs;       // stream progress kept for the preloaded file
    std::optional<std::chrono::milliseconds> start;
};

const PreloadCase kPreloadCases[] = {
    {"AVideoStartsAtTheBeginning", {"film.MKV"}, "film.MKV", std::nullopt, std::nullopt},
    {"AVideoWithKeptProgressResumesThere", {"film.mp4"}, "film.mp4", 60000, 60000ms},
    {"KeptProgressTooNearTheStartIsNoResumePoint", {"film.mp4"}, "film.mp4", 3000, std::nullopt},
    {"TheFirstPlayableFileIsTheOne", {"notes.txt", "--fullscreen", "clip.webm", "b.mkv"},
     "clip.webm", std::nullopt, std::nullopt},
    {"ASongIsLeftToTheMusicPlayer", {"song.mp3", "film.mkv"}, nullptr, std::nullopt,
     std::nullopt},
    {"NoPlayableLaunchFileLoadsNothing", {"notes.txt", "--fullscreen"}, nullptr, std::nullopt,
     std::nullopt},
    {"NoLaunchFileLoadsNothing", {}, nullptr, std::nullopt, std::nullopt},
};

class LaunchPreload : public DesktopMediaTest, public ::testing::WithParamInterface<PreloadCase> {
};

TEST_P(LaunchPreload, StartsTheLaunchVideoAsItsPlayerPageWillOpenIt) {
    const PreloadCase& c = GetParam();
    QStringList arguments;
    for (const char* argument : c.arguments) {
        arguments << (QString::fromUtf8(argument).startsWith(u"--") ? QString::fromUtf8(argument)
                                                                    : at(QString::fromUtf8(argument)));
    }
    init(arguments);
    const QStringList launchFiles = DesktopMedia::launchFiles();
    if (c.keptMs) {
        const QString id = QUrl::fromLocalFile(at(QString::fromUtf8(c.preloaded))).toString();
        runTask(StreamProgressStore::save(id, *c.keptMs, 600000));
    }
    auto fake = std::make_unique<FakeMediaPlayer>();
    FakeMediaPlayer& player = *fake;
    PlaybackAudioHandler handler(std::move(fake));

    EXPECT_EQ(launch_preload::start(handler), c.preloaded != nullptr);
    if (c.preloaded == nullptr) {
        EXPECT_TRUE(player.preloads().isEmpty());
    } else {
        ASSERT_EQ(player.preloads().size(), 1);
        EXPECT_EQ(player.preloads().at(0).location,
                  QUrl::fromLocalFile(at(QString::fromUtf8(c.preloaded)))
                      .toString(QUrl::FullyEncoded));
        EXPECT_EQ(player.preloads().at(0).start, c.start);
        // libmpv picks no subtitle files for the item before the page can say so.
        EXPECT_TRUE(testing_support::waitUntil([&] {
            return player.mpvProperties().value(QString::fromLatin1(mpv_names::property::subAuto)) ==
                   QString::fromLatin1(mpv_names::value::no);
        }));
    }
    EXPECT_EQ(DesktopMedia::takeLaunchFiles(), launchFiles) << "the home still takes them";
    // The fake answers the set on the event loop and the reply resumes its request on the next
    // turn: both run before the player goes, so the detached request ends.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LaunchPreload, ::testing::ValuesIn(kPreloadCases),
                         testing_support::CaseName{});

} // namespace
