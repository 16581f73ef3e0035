// The online lyrics lookup through the music controller on real libmpv (null audio output)
// against a local stand-in of the LRCLIB service: the time from the service's last byte of
// the answer to the controller's change notice that shows the lyrics, p50 and p95 of 50
// lookups (goal: p95 <= 50 ms).
// Run it from the release build: build/release/bench/lyrics_lookup

#include "app/async/detach.h"
#include "app/music/lyrics_service.h"
#include "app/music/music_controller.h"
#include "app/music/music_library.h"
#include "app/platform/media_player.h"
#include "app/platform/preferences.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_prefs.h"
#include "app/stores/preference_keys.h"

#include "bench/bench_figures.h"
#include "bench/event_wait.h"
#include "bench/file_asset.h"
#include "support/lyrics_api_server.h"
#include "support/media_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

using bench::waitFor;

constexpr int kLookups = 50;

// The song's length is fixed at 30 s, the same as the generated clip and the "duration" in each
// answer of the local service.
class BenchSong final : public bench::FileAsset {
public:
    BenchSong(QString songId, QString path) : FileAsset(std::move(path)) {
        id = std::move(songId);
        title = QStringLiteral("Song");
        kind = MediaKind::Audio;
        durationSeconds = 30;
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    testing_support::MediaFixtures make(folder.path());
    const QString path = make.silentMp3(QStringLiteral("song.mp3"), 30);
    if (path.isEmpty()) {
        std::printf("ffmpeg could not make the song\n");
        return 1;
    }
    std::unique_ptr<Preferences> preferences =
        Preferences::open(QDir(folder.path()).filePath(QStringLiteral("preferences.sqlite3")));
    Preferences::setInstance(preferences.get());
    PlayerPrefs::reset();
    LyricsService::setSavedFolderForTesting(QDir(folder.path()).filePath(QStringLiteral("lyrics")));
    testing_support::LyricsApiServer server;
    // Sends the lookups to the local server: its address must be in the preferences before the
    // controller starts looking for lyrics.
    preferences->setString(PreferenceKeys::lyricsAddress, server.address());
    MusicLibrary library;
    MusicLibrary::setInstanceForTesting(&library);
    std::vector<double> samples;
    {
        // Declared before the controller, so it is destroyed after it; the controller's handler
        // function returns a reference to this object.
        PlaybackAudioHandler handler(std::make_unique<MediaPlayer>(
            MediaPlayerConfig{.vo = QStringLiteral("null"), .ao = QStringLiteral("null")}));
        MusicController controller(MusicControllerServices{
            .handler = [&handler]() -> PlaybackAudioHandler& { return handler; },
            .timers = nullptr,
            .fetchAudioInfo = []() -> QCoro::Task<LibraryService::AudioInfoMap> { co_return {}; }});
        MusicController::setInstanceForTesting(&controller);
        // The path also serves as the song's id. With play off the song is opened but not started.
        controller.start({PlayItem::asset(std::make_shared<BenchSong>(path, path))}, 0,
                         MusicStartOptions{.play = false});
        // Lets the song's own opening and lyrics load finish first, so that they do not overlap
        // the first timed lookup.
        if (!waitFor([&] { return !controller.loading() && !controller.lyricsLoading(); }, 10s)) {
            std::printf("the song did not open\n");
            return 1;
        }
        for (int i = 0; i < kLookups; ++i) {
            const QString wanted = QStringLiteral("Line %1").arg(i);
            // In the raw string, \n stays a backslash and an n, which is JSON's escape for a line
            // break; the parsed lyrics thus have two timed lines, the first holding the wanted
            // text.
            server.setSearch(
                {testing_support::LyricsApiServer::Mode::Json,
                 QStringLiteral(R"([{"duration":30,"syncedLyrics":"[00:01]%1\n[00:02]b"}])")
                     .arg(wanted)
                     .toUtf8()});
            std::optional<std::chrono::steady_clock::time_point> shown;
            // The connection's context: it is destroyed before the variables that the slot
            // captures by reference, which ends the connection with each round.
            QObject scope;
            QObject::connect(&controller, &MusicController::changed, &scope, [&] {
                // The notice can come more than once or before the new lyrics are there, so only
                // the first one with the wanted text sets the time.
                if (!shown && controller.lyrics() &&
                    controller.lyrics()->lines().first().text == wanted) {
                    shown = std::chrono::steady_clock::now();
                }
            });
            bool done = false;
            // The lambda takes parameters instead of captures: a coroutine's frame keeps its
            // parameters, while captures would go with the temporary lambda once it suspends.
            async::detach(
                [](MusicController& c, bool& finished) -> QCoro::Task<void> {
                    co_await c.findLyricsOnline();
                    finished = true;
                }(controller, done),
                QStringLiteral("lookup"));
            // A lookup that finishes without its text having been shown also ends the run, so each
            // round that passes adds exactly one sample.
            if (!waitFor([&] { return done; }, 10s) || !shown) {
                std::printf("lookup %d did not show its lyrics\n", i);
                return 1;
            }
            samples.push_back(
                std::chrono::duration<double, std::milli>(*shown - server.lastByteAt()).count());
        }
        controller.stop();
        MusicController::setInstanceForTesting(nullptr);
    }
    MusicLibrary::setInstanceForTesting(nullptr);
    LyricsService::setSavedFolderForTesting(QString());
    const bench::Figures f = bench::figures(samples);
    std::printf("lyrics_lookup: last byte to lyrics shown, %d lookups: p50 %.2f ms, p95 %.2f ms, "
                "worst %.2f ms; goal p95 <= 50 ms: %s\n",
                kLookups, f.p50, f.p95, f.worst, f.p95 <= 50 ? "ok" : "OVER GOAL");
    Preferences::setInstance(nullptr);
    // A missed goal shows only in the printed line; the exit code is 1 only when the setup or a
    // lookup fails.
    return 0;
}
