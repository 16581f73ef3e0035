// The music controller on real libmpv (null audio output, real time) with ffmpeg-made MP3s:
//  - start to the first position past zero, p50 and p95 of 20 starts (goal <= 150 ms);
//  - the gapless join: the wall time from the first song's first position report to the second
//    song's first one, minus the media time between them, for the controller's preload and for a
//    raw libmpv core playing the same pair as a two-entry playlist, measured alike (goal: no gap
//    beyond libmpv's own, within 10 ms), p50 and worst of 5 joins each;
//  - with 10,000 songs: setShuffle on, setShuffle off and restore, each with its session write
//    to the preferences store (goal <= 50 ms each), p50 and worst of 5.
// Run it from the release build: build/release/bench/music_playback

#include "app/music/music_controller.h"
#include "app/music/music_library.h"
#include "app/music/music_session_store.h"
#include "app/platform/media_player.h"
#include "app/platform/mpv_core.h"
#include "app/platform/preferences.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_prefs.h"

#include "bench/bench_figures.h"
#include "bench/event_wait.h"
#include "bench/file_asset.h"

#include "support/media_fixtures.h"

#include <mpv/client.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

using bench::waitFor;

constexpr int kStarts = 20;
// A join costs about five seconds of playback, and gaplessJoin plays the pair twice a round, so
// this count drives most of that section's run time.
constexpr int kJoins = 5;
constexpr int kSongs = 10000;
constexpr int kEdits = 5;

// A library song whose file is one of the generated MP3s.
class BenchSong final : public bench::FileAsset {
public:
    // The title is cut from the id's last path segment, so "/bench/start3" is titled "start3". It
    // reads the id member because songId has been moved from by then.
    BenchSong(QString songId, QString path, qint64 seconds) : FileAsset(std::move(path)) {
        id = std::move(songId);
        title = id.section(u'/', -1);
        kind = MediaKind::Audio;
        durationSeconds = seconds;
    }
};

// Id and file are separate, so many distinct songs can play one MP3: largeQueue puts 10,000 ids
// over a single path.
PlayItem song(const QString& id, const QString& path, qint64 seconds) {
    return PlayItem::asset(std::make_shared<BenchSong>(id, path, seconds));
}

// The condition never holds, so the wait runs for its full time. Going through waitFor matters
// because main never calls app.exec().
void pause(milliseconds time) {
    waitFor([] { return false; }, time);
}

// Measures what step does before it returns. Work that it leaves to the event loop falls outside
// the figure.
double timed(const std::function<void()>& step) {
    QElapsedTimer clock;
    clock.start();
    step();
    return bench::elapsedMs(clock);
}

const char* verdict(bool ok) {
    return ok ? "ok" : "OVER GOAL";
}

// What one join cost beyond media time: the first reports of each song, as (wall ms, media ms).
struct Join {
    std::optional<std::pair<double, double>> first;
    std::optional<std::pair<double, double>> second;
    // In milliseconds, like the media half of the pairs, and read together with the first song's
    // first report.
    double firstDuration = 0;

    // The media time is what was left of the first song plus what had played of the second. With
    // first (120, 20), a duration of 5000 and second (5142, 30), media is 5000 - 20 + 30 = 5010,
    // the wall time is 5022 and the gap is 12 ms. Without both reports there is no result.
    std::optional<double> gap() const {
        if (!first || !second) {
            return std::nullopt;
        }
        const double media = firstDuration - first->second + second->second;
        return (second->first - first->first) - media;
    }
};

// The services hold the handler by reference, so it must outlive the controller made here. The
// audio info comes back as an empty map.
std::unique_ptr<MusicController> makeController(PlaybackAudioHandler& handler) {
    return std::make_unique<MusicController>(MusicControllerServices{
        .handler = [&handler]() -> PlaybackAudioHandler& { return handler; },
        .timers = nullptr,
        .fetchAudioInfo = []() -> QCoro::Task<LibraryService::AudioInfoMap> { co_return {}; }});
}

// ---- start to the first position ----

void startLatency(MusicController& controller, const QString& a, const QString& b) {
    std::vector<double> samples;
    for (int i = 0; i < kStarts; ++i) {
        QElapsedTimer clock;
        std::optional<double> first;
        // The connection lives as long as this object. It is declared after the clock and the
        // result that the lambda captures by reference, so it is destroyed before them, on the
        // continue path as well.
        QObject scope;
        QObject::connect(&controller, &MusicController::positionChanged, &scope,
                         [&](milliseconds position) {
                             // Starts follow one another without a stop, so the loading check
                             // keeps out reports that come while the new song is still being
                             // loaded. Later reports leave the first stamp as it is.
                             if (position > 0ms && !controller.loading() && !first) {
                                 first = bench::elapsedMs(clock);
                             }
                         });
        clock.start();
        // The id is new in each round and the file alternates (round 0 plays b, round 1 plays a),
        // so a start does not reopen the file of the round before it.
        controller.start({song(QStringLiteral("/bench/start%1").arg(i), i % 2 ? a : b, 5)}, 0);
        if (!waitFor([&] { return first.has_value(); }, 5s)) {
            std::printf("start %d: no position within 5 s\n", i);
            continue;
        }
        samples.push_back(*first);
        pause(100ms);
    }
    const bench::Figures f = bench::figures(samples);
    std::printf("start to first position: p50 %.1f ms, p95 %.1f ms  (goal <= 150 ms) %s\n", f.p50,
                f.p95, verdict(f.p95 <= 150));
}

// ---- the gapless join ----

std::optional<double> controllerJoin(MusicController& controller, const QString& a,
                                     const QString& b, int run) {
    // Plays a two-song queue through and stamps the first usable report of each song. The join and
    // clock come before scope so that the connection goes away before what it captures.
    Join join;
    QElapsedTimer clock;
    QObject scope;
    QObject::connect(
        &controller, &MusicController::positionChanged, &scope, [&](milliseconds position) {
            if (position <= 0ms || controller.loading()) {
                return;
            }
            // The wall and media times are taken together, so a report that arrives some way into
            // the song is corrected for in gap().
            const std::pair<double, double> at{bench::elapsedMs(clock), double(position.count())};
            // The queue index tells which song a report belongs to. The duration has to be read
            // here, while the first song is still the current one.
            if (controller.index() == 0 && !join.first) {
                join.first = at;
                join.firstDuration = double(controller.duration().count());
            } else if (controller.index() == 1 && !join.second) {
                join.second = at;
            }
        });
    clock.start();
    controller.start({song(QStringLiteral("/bench/joinA%1").arg(run), a, 5),
                      song(QStringLiteral("/bench/joinB%1").arg(run), b, 5)},
                     0);
    // The limit covers the five-second first song and its loading. A timeout needs no handling
    // here, since gap() is then empty.
    waitFor([&] { return join.second.has_value(); }, 15s);
    controller.stop();
    pause(200ms);
    return join.gap();
}

// A core of its own, as the player makes it (null outputs, kept open), with the pair as its
// playlist and the same first reports taken from its time-pos and playlist-pos.
std::optional<double> rawJoin(const QString& a, const QString& b) {
    // libmpv needs the C numeric locale and mpv_create fails under another one, so this comes
    // first; QCoreApplication may have taken the locale from the environment.
    MpvCore::ensureCNumericLocale();
    mpv_handle* h = mpv_create();
    if (h == nullptr) {
        return std::nullopt;
    }
    // These go in before mpv_initialize, as some options have no effect later. Turning config off
    // keeps a user's own mpv settings out of the comparison.
    for (const auto& [name, value] :
         {std::pair{"ao", "null"}, std::pair{"vo", "null"}, std::pair{"keep-open", "yes"},
          std::pair{"idle", "yes"}, std::pair{"config", "no"}, std::pair{"ytdl", "no"}}) {
        mpv_set_option_string(h, name, value);
    }
    if (mpv_initialize(h) < 0) {
        mpv_terminate_destroy(h);
        return std::nullopt;
    }
    // Lets libmpv open the second entry before the first one ends, the counterpart of the
    // controller's preload.
    mpv_set_property_string(h, "prefetch-playlist", "yes");
    // The numbers 1, 2 and 3 come back as reply_userdata and choose the branch in the event loop,
    // so the two places must agree.
    mpv_observe_property(h, 1, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, 2, "playlist-pos", MPV_FORMAT_INT64);
    mpv_observe_property(h, 3, "duration", MPV_FORMAT_DOUBLE);
    // The command arrays below point into these byte arrays, so they must stay alive until both
    // commands have run.
    const QByteArray first = a.toUtf8();
    const QByteArray second = b.toUtf8();
    QElapsedTimer clock;
    clock.start();
    // With "replace" the first song starts playing; "append" adds the second behind it without
    // disturbing playback.
    const char* load[] = {"loadfile", first.constData(), "replace", nullptr};
    const char* append[] = {"loadfile", second.constData(), "append", nullptr};
    mpv_command(h, load);
    mpv_command(h, append);
    Join join;
    qint64 index = 0;
    double duration = 0;
    while (!join.second && clock.elapsed() < 15000) {
        // The short timeout lets the loop recheck its 15 s limit when nothing happens. The
        // returned event is valid until the next call, so its values are copied out within this
        // pass.
        const mpv_event* event = mpv_wait_event(h, 0.005);
        if (event->event_id != MPV_EVENT_PROPERTY_CHANGE) {
            continue;
        }
        const auto* property = static_cast<const mpv_event_property*>(event->data);
        // An observed property that has no value at the moment is reported with this format, and
        // its data must not be read as a number.
        if (property->format == MPV_FORMAT_NONE) {
            continue;
        }
        if (event->reply_userdata == 2) {
            index = *static_cast<const qint64*>(property->data);
        } else if (event->reply_userdata == 3) {
            duration = *static_cast<const double*>(property->data) * 1000;
        } else if (event->reply_userdata == 1) {
            // mpv gives seconds; times 1000 matches the milliseconds of the controller's reports.
            const double position = *static_cast<const double*>(property->data) * 1000;
            if (position <= 0) {
                continue;
            }
            const std::pair<double, double> at{bench::elapsedMs(clock), position};
            // Position and playlist index arrive as separate events, so a position is credited to
            // the index last reported.
            if (index == 0 && !join.first) {
                join.first = at;
                join.firstDuration = duration;
            } else if (index == 1 && !join.second) {
                join.second = at;
            }
        }
    }
    mpv_terminate_destroy(h);
    return join.gap();
}

void gaplessJoin(MusicController& controller, const QString& a, const QString& b) {
    std::vector<double> ours;
    std::vector<double> raw;
    for (int i = 0; i < kJoins; ++i) {
        // Controller and raw joins take turns, so a slow change in the machine's load falls on
        // both sets of figures.
        if (const std::optional<double> gap = controllerJoin(controller, a, b, i)) {
            ours.push_back(*gap);
        }
        if (const std::optional<double> gap = rawJoin(a, b)) {
            raw.push_back(*gap);
        }
    }
    const bench::Figures o = bench::figures(ours);
    const bench::Figures r = bench::figures(raw);
    // A controller join without a result fails the goal whatever the times are, because the count
    // must equal kJoins. Otherwise medians are compared: with raw at 8 ms, 18 ms passes and 19 ms
    // does not.
    std::printf("gapless join beyond media time: controller p50 %.1f ms, worst %.1f ms (%zu "
                "joins); raw libmpv p50 %.1f ms, worst %.1f ms (%zu joins)  (goal: within 10 ms "
                "of libmpv) %s\n",
                o.p50, o.worst, ours.size(), r.p50, r.worst, raw.size(),
                verdict(ours.size() == kJoins && o.p50 <= r.p50 + 10));
}

// ---- 10,000 songs ----

void largeQueue(PlaybackAudioHandler& handler, const QString& path) {
    QList<PlayItem> items;
    QHash<QString, MediaAssetPtr> library;
    items.reserve(kSongs);
    for (int i = 0; i < kSongs; ++i) {
        const QString id =
            QStringLiteral("/bench/library/Folder %1/Song %2.mp3").arg(i % 100).arg(i);
        items.append(song(id, path, 5));
        // The map shares its assets with the queue items, keyed by the same unique ids, and stands
        // in for the library that restore is given.
        library.insert(id, items.last().asset());
    }
    std::vector<double> on;
    std::vector<double> off;
    std::vector<double> restore;
    for (int run = 0; run < kEdits; ++run) {
        std::unique_ptr<MusicController> controller = makeController(handler);
        MusicController::setInstanceForTesting(controller.get());
        // Starts paused in the middle of the list. The wait below ends the loading first, so that
        // it does not run into the shuffle timings.
        controller->start(items, 5000, MusicStartOptions{.play = false});
        waitFor([&] { return !controller->loading(); }, 5s);
        on.push_back(timed([&] { controller->setShuffle(true); }));
        off.push_back(timed([&] { controller->setShuffle(false); }));
        controller->stop(/*handOver=*/true);
        pause(100ms);
        bool restored = false;
        std::unique_ptr<MusicController> second = makeController(handler);
        MusicController::setInstanceForTesting(second.get());
        // The handler publishes nothing once released, as at the start of a run.
        auto release = handler.release();
        waitFor([&] { return release.isReady(); }, 5s);
        restore.push_back(timed([&] {
            // restore is a coroutine. Being ready straight after the call means it finished
            // without suspending, so the timing covers the whole rebuild; otherwise the run is
            // reported below.
            auto restoring = second->restore(library);
            restored = restoring.isReady();
        }));
        // Index 5000 also checks the shuffle round trip: switching it off must have put the
        // current song back in its original place before the session was saved.
        if (!restored || second->queue().size() != kSongs || second->index() != 5000) {
            std::printf("restore %d did not rebuild the queue\n", run);
        }
        waitFor([&] { return !second->loading(); }, 5s);
        second->stop();
        pause(200ms);
        // Cleared before both controllers are destroyed at the end of this pass, so the instance
        // pointer does not outlive them.
        MusicController::setInstanceForTesting(nullptr);
    }
    const bench::Figures a = bench::figures(on);
    const bench::Figures b = bench::figures(off);
    const bench::Figures c = bench::figures(restore);
    std::printf("10,000 songs, each with its session write (goal <= 50 ms each):\n");
    std::printf("  setShuffle(true):  p50 %.1f ms, worst %.1f ms %s\n", a.p50, a.worst,
                verdict(a.worst <= 50));
    std::printf("  setShuffle(false): p50 %.1f ms, worst %.1f ms %s\n", b.p50, b.worst,
                verdict(b.worst <= 50));
    std::printf("  restore:           p50 %.1f ms, worst %.1f ms %s\n", c.p50, c.worst,
                verdict(c.worst <= 50));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    testing_support::MediaFixtures make(folder.path());
    // The tone comes from ffmpeg's own sine source, so no input file is needed. Five seconds
    // matches the duration given to the songs.
    const auto tone = [&](const QString& name, int frequency) {
        return make.make(
            name, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=5").arg(frequency),
                   QStringLiteral("-c:a"), QStringLiteral("libmp3lame")});
    };
    const QString a = tone(QStringLiteral("a.mp3"), 440);
    const QString b = tone(QStringLiteral("b.mp3"), 660);
    if (a.isEmpty() || b.isEmpty()) {
        std::printf("ffmpeg could not make the songs\n");
        return 1;
    }
    // The session writes being timed go to this database. It is declared after the folder, so it
    // is closed before the folder is removed.
    std::unique_ptr<Preferences> preferences =
        Preferences::open(QDir(folder.path()).filePath(QStringLiteral("preferences.sqlite3")));
    Preferences::setInstance(preferences.get());
    PlayerPrefs::reset();
    MusicLibrary library;
    MusicLibrary::setInstanceForTesting(&library);
    {
        // The inner block ends the handler's life while the preferences and library instances are
        // still set.
        PlaybackAudioHandler handler(std::make_unique<MediaPlayer>(
            MediaPlayerConfig{.vo = QStringLiteral("null"), .ao = QStringLiteral("null")}));
        std::unique_ptr<MusicController> controller = makeController(handler);
        MusicController::setInstanceForTesting(controller.get());
        startLatency(*controller, a, b);
        controller->stop();
        pause(300ms);
        gaplessJoin(*controller, a, b);
        controller->stop();
        pause(300ms);
        MusicController::setInstanceForTesting(nullptr);
        // largeQueue makes its own controllers on the same handler, so this one is gone before it
        // begins.
        controller.reset();
        largeQueue(handler, a);
        pause(2s);
    }
    MusicLibrary::setInstanceForTesting(nullptr);
    Preferences::setInstance(nullptr);
    return 0;
}
