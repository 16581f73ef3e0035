// What music sounds like, recorded from a private PulseAudio server's null output: a crossfade
// and a gapless change on real libmpv never fall silent. Skipped where pulseaudio cannot start.
#include "app/music/music_controller.h"
#include "app/music/music_library.h"
#include "app/music/music_resume_store.h"
#include "app/platform/media_player.h"
#include "app/platform/mpv_names.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_prefs.h"

#include "music_items.h"
#include "qt_print.h"

#include "support/media_fixtures.h"
#include "support/private_sound_server.h"
#include "support/run_task.h"
#include "support/sound_recorder.h"
#include "support/temporary_preferences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing_support::PrivateSoundServer;
using testing_support::SoundRecorder;
using testing_support::waitUntil;

namespace music_test {
namespace {

// A gap longer than this is heard as a drop-out.
constexpr std::chrono::microseconds kLongestGap = 5ms;
// Quieter than this (of 32767) counts as silence; the tones stand at about 4000.
constexpr int kQuiet = 64;

class MusicAudio : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.start()) {
            GTEST_SKIP() << "no pulseaudio to run a private sound server";
        }
        // Every core of this process, the crossfade's second one too, plays into the server.
        qputenv("PULSE_SERVER", server.address());
        qunsetenv(mpv_names::aoEnvironment);
        PlayerPrefs::reset();
        MusicResumeStore::resetForTesting();
        handler = std::make_unique<PlaybackAudioHandler>(std::make_unique<MediaPlayer>(
            MediaPlayerConfig{.vo = QStringLiteral("null"), .ao = QStringLiteral("pulse")}));
        controller = std::make_unique<MusicController>(MusicControllerServices{
            .handler = [this]() -> PlaybackAudioHandler& { return *handler; },
            .timers = nullptr,
            .fetchAudioInfo = []() -> QCoro::Task<LibraryService::AudioInfoMap> { co_return {}; }});
        MusicLibrary::setInstanceForTesting(&library);
        MusicController::setInstanceForTesting(controller.get());
        ASSERT_TRUE(recorder.start(server.address(), PrivateSoundServer::kMonitor));
    }
    void TearDown() override {
        if (!controller) {
            return;
        }
        controller->stop();
        waitUntil([&] { return handler->released() && controller->crossfadeTail() == nullptr; },
                  3s);
        // Let every wait of the controller end (the longest is the completion grace).
        waitUntil([] { return false; }, 1600ms);
        MusicController::setInstanceForTesting(nullptr);
        MusicLibrary::setInstanceForTesting(nullptr);
        controller.reset();
        handler.reset();
        PlayerPrefs::reset();
        MusicResumeStore::resetForTesting();
    }

    // A sine tone of the given length at 44.1 kHz (ffmpeg's sine stands at 1/8 of full scale).
    PlayItem tone(const char* name, int seconds, int frequency) {
        const QString path =
            fixtures.make(QString::fromLatin1(name) + QStringLiteral(".mp3"),
                          {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2")
                               .arg(frequency)
                               .arg(seconds),
                           QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                           QStringLiteral("-id3v2_version"), QStringLiteral("3")});
        EXPECT_FALSE(path.isEmpty());
        return songItem(path, seconds);
    }
    // The silences of the recording between its first and last sound, as text for a failure.
    std::string gapsHeard() {
        recorder.stop();
        std::string text;
        for (const SoundRecorder::Silence& gap :
             SoundRecorder::gaps(recorder.samples(), kLongestGap, kQuiet)) {
            text += std::to_string(gap.duration().count() / 1000) + " ms at " +
                    std::to_string(gap.start * 1000 / SoundRecorder::kRate) + " ms; ";
        }
        return text;
    }

    testing_support::TemporaryPreferences preferences;
    PrivateSoundServer server;
    SoundRecorder recorder;
    QTemporaryDir dir;
    testing_support::MediaFixtures fixtures{dir.path()};
    MusicLibrary library;
    std::unique_ptr<PlaybackAudioHandler> handler;
    std::unique_ptr<MusicController> controller;
};

TEST_F(MusicAudio, ACrossfadeNeverFallsSilent) {
    // The shortest crossfade the settings offer: the next song's open must fit in its window,
    // and an open under a loaded sanitizer build takes a good part of a second. Songs shorter
    // than three crossfades change without one.
    PlayerPrefs::crossfade = 2;
    controller->start({tone("low", 7, 440), tone("high", 7, 660)}, 0);
    bool tailSeen = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            tailSeen = tailSeen || controller->crossfadeTail() != nullptr;
            return controller->index() == 1;
        },
        15s));
    ASSERT_TRUE(waitUntil([&] { return controller->crossfadeTail() == nullptr; }, 5s));
    ASSERT_TRUE(tailSeen) << "the change was a crossfade";
    // Into the next song, past its ramp.
    waitUntil([] { return false; }, 500ms);
    ASSERT_TRUE(controller->playing());
    const std::string gaps = gapsHeard();
    EXPECT_EQ(gaps, "");
    EXPECT_GT(recorder.size(), SoundRecorder::kRate * 4) << "the recording holds both songs";
}

TEST_F(MusicAudio, AGaplessChangeNeverFallsSilent) {
    controller->start({tone("first", 5, 440), tone("second", 5, 660)}, 0);
    ASSERT_TRUE(waitUntil([&] { return controller->preloadedId().has_value(); }, 8s))
        << "the next song was preloaded";
    ASSERT_TRUE(waitUntil([&] { return controller->index() == 1; }, 8s));
    EXPECT_FALSE(controller->loading()) << "the player moved on by itself";
    waitUntil([] { return false; }, 500ms);
    ASSERT_TRUE(controller->playing());
    const std::string gaps = gapsHeard();
    EXPECT_EQ(gaps, "");
    EXPECT_GT(recorder.size(), SoundRecorder::kRate * 5) << "the recording holds both songs";
}

} // namespace
} // namespace music_test
