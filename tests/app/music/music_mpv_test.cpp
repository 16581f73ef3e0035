// The music controller on real libmpv (null audio output, real time) with ffmpeg-made MP3s at one
// sample rate: repeat, the gapless change, crossfades and their second core, replay gain from a
// tag, the equaliser, a missing file, the session across two controllers and a long song's
// resume.
#include "app/music/music_controller.h"
#include "app/music/music_library.h"
#include "app/music/music_play_count_store.h"
#include "app/music/music_resume_store.h"
#include "app/music/music_session_store.h"
#include "app/platform/media_player.h"
#include "app/platform/mpv_backend.h"
#include "app/player/eq_preset.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_prefs.h"

#include "music_items.h"
#include "qt_print.h"

#include "support/media_fixtures.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <map>

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing_support::runTask;
using testing_support::waitUntil;

namespace music_test {
namespace {

// The songs, made once per process: sine tones at 44.1 kHz.
class Songs {
public:
    // Built at the first call and kept until the process exits, so all tests share the files and
    // ffmpeg runs only for tones not made before.
    static Songs& instance() {
        static Songs songs;
        return songs;
    }
    // Looks the tone up first and runs ffmpeg only on a miss. The tags go in as -metadata
    // arguments, each in the form KEY=value.
    QString tone(const QString& name, int seconds, int frequency = 440,
                 const QStringList& tags = {}) {
        // Only the name and the length make the key. A tone wanted with another frequency or other
        // tags needs its own name, or the file made first is returned: "c1" with 7 seconds is
        // "c1-7" whatever the frequency.
        const QString key = QStringLiteral("%1-%2").arg(name).arg(seconds);
        auto found = m_made.find(key);
        if (found == m_made.end()) {
            QStringList arguments{QStringLiteral("-f"),
                                  QStringLiteral("lavfi"),
                                  QStringLiteral("-i"),
                                  QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2")
                                      .arg(frequency)
                                      .arg(seconds),
                                  QStringLiteral("-c:a"),
                                  QStringLiteral("libmp3lame"),
                                  QStringLiteral("-id3v2_version"),
                                  QStringLiteral("3")};
            for (const QString& tag : tags) {
                arguments << QStringLiteral("-metadata") << tag;
            }
            found =
                m_made.emplace(key, m_maker.make(key + QStringLiteral(".mp3"), arguments)).first;
        }
        return found->second;
    }
    QString silentLong() {
        // An empty path means the file has not been made yet. Its 21 * 60 = 1260 seconds are
        // encoded only if a test asks for them.
        if (m_long.isEmpty()) {
            m_long = m_maker.silentMp3(QStringLiteral("long.mp3"), 21 * 60);
        }
        return m_long;
    }

private:
    Songs() : m_maker(m_dir.path()) {}
    // Stays above m_maker, which is given this folder's path when it is constructed. The folder
    // and the songs in it are removed together at the end.
    QTemporaryDir m_dir;
    testing_support::MediaFixtures m_maker;
    std::map<QString, QString> m_made;
    QString m_long;
};

// The length is stated by the caller, so pass the same seconds as to tone().
PlayItem fileSong(const QString& path, qint64 seconds) {
    return songItem(path, seconds);
}

// Linux lists every thread of a process as a folder under /proc/self/task, so threads started
// inside libmpv are counted as well as those of Qt.
int threadCount() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task"))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                .size());
}

// Runs the whole controller on a real libmpv core that sends picture and sound to null outputs.
// Playback takes real time, so the tests wait for a state with a time limit and leave room in
// their position checks.
class MusicOnMpv : public ::testing::Test {
protected:
    MusicOnMpv()
        : handler(std::make_unique<MediaPlayer>(
              MediaPlayerConfig{.vo = QStringLiteral("null"), .ao = QStringLiteral("null")})),
          controller(makeController()) {
        PlayerPrefs::reset();
        MusicResumeStore::resetForTesting();
        MusicLibrary::setInstanceForTesting(&library);
        MusicController::setInstanceForTesting(controller.get());
        // No context object guards this connection. It is sound because messages is declared
        // before the controller and so outlives it.
        QObject::connect(controller.get(), &MusicController::messages,
                         [this](const QString& text) { messages.append(text); });
    }
    // The order matters: the controller stops and the handler lets go of the player while
    // everything still exists, and only then are the instance pointers cleared and the shared
    // stores reset for the next test.
    ~MusicOnMpv() override {
        controller->stop();
        waitUntil([&] { return handler.released() && !player().state().playing; }, 3s);
        // Let every wait of the controller end (the longest is the completion grace).
        waitUntil([] { return false; }, 1600ms);
        MusicController::setInstanceForTesting(nullptr);
        MusicLibrary::setInstanceForTesting(nullptr);
        PlayerPrefs::reset();
        MusicResumeStore::resetForTesting();
    }

    // Used for the fixture's own controller and for a second one on the same handler. The handler
    // is reached through a lambda, so it must outlive every controller made here.
    std::unique_ptr<MusicController> makeController() {
        return std::make_unique<MusicController>(MusicControllerServices{
            .handler = [this]() -> PlaybackAudioHandler& { return handler; },
            .timers = nullptr,
            .fetchAudioInfo = []() -> QCoro::Task<LibraryService::AudioInfoMap> { co_return {}; }});
    }
    AbstractMediaPlayer& player() { return handler.player(); }
    // A property that cannot be read gives an empty text, so a check on it fails with a plain
    // comparison and no exception ends the test.
    QString text(const char* property) {
        try {
            return runTask(player().mpv()->propertyText(QString::fromLatin1(property)));
        } catch (const std::exception&) {
            return {};
        }
    }
    // A song still opening fails the first half, and a controller without a song fails the second.
    bool loaded() { return !controller->loading() && controller->currentFile().has_value(); }

    testing_support::TemporaryPreferences preferences;
    PlaybackAudioHandler handler;
    MusicLibrary library;
    QStringList messages;
    // Declared last so that it is destroyed before the handler and the library it works with.
    std::unique_ptr<MusicController> controller;
};

TEST_F(MusicOnMpv, RepeatOneLetsTheSongLoopWithoutAnEnd) {
    PlayerPrefs::repeat = PlayRepeat::one;
    int ends = 0;
    QObject scope;
    // The signal also reports the flag going back to false, so only a change to true counts as an
    // end.
    QObject::connect(&player(), &AbstractMediaPlayer::completedChanged, &scope,
                     [&](bool completed) { ends += completed ? 1 : 0; });
    controller->start({fileSong(Songs::instance().tone(QStringLiteral("a"), 2), 2)}, 0);
    // The wait for the late position must come first: a position under 500 ms is also true of a
    // song that has only just begun.
    ASSERT_TRUE(waitUntil([&] { return player().state().position > 1500ms; }, 10s));
    ASSERT_TRUE(waitUntil([&] { return player().state().position < 500ms; }, 3s))
        << "the song started over";
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(controller->playing());
}

TEST_F(MusicOnMpv, RepeatAllOfOneSongStartsItAgainAtItsEnd) {
    PlayerPrefs::repeat = PlayRepeat::all;
    int ends = 0;
    QObject scope;
    QObject::connect(&player(), &AbstractMediaPlayer::completedChanged, &scope,
                     [&](bool completed) { ends += completed ? 1 : 0; });
    controller->start({fileSong(Songs::instance().tone(QStringLiteral("a"), 2), 2)}, 0);
    // Unlike repeat one, this mode does go through an end. Once it is seen, a position between 300
    // and 1500 ms of the two-second song can only belong to the second pass.
    ASSERT_TRUE(waitUntil([&] { return ends == 1; }, 10s));
    ASSERT_TRUE(waitUntil([&] { return player().state().playing; }, 3s));
    ASSERT_TRUE(waitUntil([&] { return player().state().position > 300ms; }, 3s));
    EXPECT_LT(player().state().position, 1500ms);
    EXPECT_EQ(controller->index(), 0);
}

TEST_F(MusicOnMpv, AGaplessPairChangesWithoutAReopenAndWithinAQuarterSecondOfMediaTime) {
    const PlayItem a = fileSong(Songs::instance().tone(QStringLiteral("g1"), 6, 440), 6);
    const PlayItem b = fileSong(Songs::instance().tone(QStringLiteral("g2"), 6, 660), 6);
    QElapsedTimer wall;
    // Each holds the wall time and the media position of the first report above zero for that
    // song. Zero is passed over because it does not show that the song is moving.
    std::optional<std::pair<qint64, milliseconds>> firstOfA;
    std::optional<std::pair<qint64, milliseconds>> firstOfB;
    milliseconds durationOfA{0};
    bool reopened = false;
    // Dies before the values the handlers write to.
    QObject scope;
    QObject::connect(controller.get(), &MusicController::positionChanged, &scope,
                     [&](milliseconds p) {
                         if (controller->index() == 0 && p > 0ms && !firstOfA) {
                             firstOfA = {wall.elapsed(), p};
                             durationOfA = controller->duration();
                         } else if (controller->index() == 1 && p > 0ms && !firstOfB) {
                             firstOfB = {wall.elapsed(), p};
                         }
                     });
    QObject::connect(controller.get(), &MusicController::changed, &scope, [&] {
        // Being at the second song while loading means it was opened anew. The flag stays set once
        // raised, so even a short reopen is caught.
        reopened = reopened || (controller->index() == 1 && controller->loading());
    });
    wall.start();
    controller->start({a, b}, 0);
    ASSERT_TRUE(waitUntil([&] { return firstOfB.has_value(); }, 15s));
    ASSERT_TRUE(waitUntil([&] { return player().state().playlist.entries.size() == 1; }, 2s))
        << "the finished entry went";
    EXPECT_FALSE(reopened);
    EXPECT_EQ(controller->index(), 1);
    // The song reached without a load must still be counted as played once and saved as the
    // current one.
    EXPECT_EQ(MusicPlayCountStore::all().value(b.id()), 1);
    EXPECT_EQ(MusicSessionStore::load()->index, 1);
    // The media time that should lie between the two reports: the rest of A plus the start of B.
    // With 6000 ms, A first seen at 40 and B at 30, that is 5990 ms, and 6100 ms on the wall would
    // leave a gap of 110, within the limit.
    const qint64 media = (durationOfA - firstOfA->second + firstOfB->second).count();
    const qint64 spent = firstOfB->first - firstOfA->first;
    EXPECT_LT(spent - media, 250) << "wall " << spent << " ms for " << media << " ms of media";
}

TEST_F(MusicOnMpv, ACrossfadeMakesATailThatFadesAndIsDisposedWhileTheNextSongRampsIn) {
    PlayerPrefs::crossfade = 2;
    const PlayItem a = fileSong(Songs::instance().tone(QStringLiteral("c1"), 7, 440), 7);
    const PlayItem b = fileSong(Songs::instance().tone(QStringLiteral("c2"), 7, 660), 7);
    controller->start({a, b}, 0);
    ASSERT_TRUE(waitUntil([&] { return loaded(); }, 5s));
    // Leaves 3.5 seconds, so the two-second crossfade is still 1.5 seconds away and has to be
    // started by playback, not by the seek.
    controller->seekTo(3500ms);
    ASSERT_TRUE(waitUntil([&] { return controller->crossfadeTail() != nullptr; }, 5s));
    const milliseconds left = controller->duration() - controller->position();
    EXPECT_LE(left, 2s);
    // The tail may need a moment to get ready, but it must exist while most of a second is left,
    // or there would be little to fade.
    EXPECT_GE(left, 800ms);
    ASSERT_TRUE(waitUntil([&] { return controller->index() == 1; }, 2s));
    ASSERT_TRUE(waitUntil([&] { return controller->crossfadeTail() == nullptr; }, 5s))
        << "the tail was disposed of";
    // Full volume marks the end of the ramp.
    ASSERT_TRUE(waitUntil([&] { return player().state().volume == 100; }, 2s));
    EXPECT_TRUE(controller->playing());
    EXPECT_GT(player().state().position, 1s) << "the next song played through its ramp";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MusicOnMpv, AStartDuringACrossfadeSilencesTheTail) {
    PlayerPrefs::crossfade = 2;
    const PlayItem a = fileSong(Songs::instance().tone(QStringLiteral("c1"), 7, 440), 7);
    const PlayItem b = fileSong(Songs::instance().tone(QStringLiteral("c2"), 7, 660), 7);
    controller->start({a, b}, 0);
    ASSERT_TRUE(waitUntil([&] { return loaded(); }, 5s));
    // Leaves 2.5 seconds, so the crossfade begins half a second later.
    controller->seekTo(4500ms);
    ASSERT_TRUE(waitUntil([&] { return controller->index() == 1; }, 5s));
    AbstractMediaPlayer* tail = controller->crossfadeTail();
    ASSERT_NE(tail, nullptr);
    // Silencing proves something only if the tail was sounding before.
    ASSERT_TRUE(waitUntil([&] { return tail->state().playing; }, 2s));
    // Becomes null when the tail is deleted. The wait below looks at it before it uses the raw
    // pointer, which may be dangling by then.
    QPointer<QObject> watch(tail);
    controller->start({a}, 0);
    // The tail is silenced at once and gone within one fade step (and its disposal).
    EXPECT_TRUE(waitUntil([&] { return !watch || tail->state().volume == 0; }, 200ms));
    EXPECT_TRUE(waitUntil([&] { return controller->crossfadeTail() == nullptr; }, 2s));
}

TEST_F(MusicOnMpv, TenCrossfadesLeaveNoThreadBehind) {
    // Short songs and a one-second crossfade; each song is sought close to its end.
    PlayerPrefs::crossfade = 1;
    // Idle pool threads now end after 100 ms instead of Qt's usual 30 seconds, so they do not blur
    // the count. The usual value is put back at the end of the test.
    QThreadPool::globalInstance()->setExpiryTimeout(100);
    QList<PlayItem> items;
    for (int i = 0; i < 12; ++i) {
        // Two files take turns, so neighbouring songs always differ. Twelve songs give eleven
        // changes: one before the count is taken and ten after it.
        items.append(
            fileSong(Songs::instance().tone(i % 2 ? QStringLiteral("t1") : QStringLiteral("t2"), 4,
                                            i % 2 ? 440 : 660),
                     4));
    }
    // Every song the queue passes through, in order: a skipped one shows.
    QList<int> passed;
    QObject scope;
    QObject::connect(controller.get(), &MusicController::changed, &scope, [&] {
        if (passed.isEmpty() || passed.last() != controller->index()) {
            passed.append(controller->index());
        }
    });
    controller->start(items, 0);
    // A failed ASSERT leaves only this lambda, so each call is wrapped in ASSERT_NO_FATAL_FAILURE
    // to end the test as well.
    const auto crossfadeFrom = [&](int index) {
        ASSERT_TRUE(waitUntil([&] { return controller->index() == index && loaded(); }, 5s))
            << "at song " << controller->index() << ", waiting for " << index;
        // Goes to about 2.7 seconds of a four-second song, 300 ms before the one-second crossfade
        // is due.
        controller->seekTo(controller->duration() - 1300ms);
        ASSERT_TRUE(waitUntil([&] { return controller->index() == index + 1; }, 5s))
            << "at song " << controller->index() << " after the crossfade from " << index;
    };
    ASSERT_NO_FATAL_FAILURE(crossfadeFrom(0));
    ASSERT_TRUE(waitUntil([&] { return controller->crossfadeTail() == nullptr; }, 5s));
    // The condition is never true, so this is a plain wait that lets short-lived threads end.
    waitUntil([] { return false; }, 500ms);
    // Taken after a first full crossfade, so threads that start once and then stay are already in
    // the number and only growth per crossfade shows.
    const int before = threadCount();
    for (int i = 1; i <= 10; ++i) {
        ASSERT_NO_FATAL_FAILURE(crossfadeFrom(i));
    }
    ASSERT_TRUE(waitUntil([&] { return controller->crossfadeTail() == nullptr; }, 5s));
    ASSERT_TRUE(waitUntil([&] { return loaded(); }, 5s));
    EXPECT_EQ(passed, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})) << "no song was skipped";
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= before; }, 5s))
        << threadCount() << " threads, " << before << " before";
    QThreadPool::globalInstance()->setExpiryTimeout(30000);
}

TEST_F(MusicOnMpv, AReplayGainTagOfMinusSixDecibelsHalvesTheVolume) {
    library.setReplayGain(true);
    // Has a name of its own because tags are not part of the key: a plain tone of the same name
    // and length would be returned without the gain.
    const QString path = Songs::instance().tone(QStringLiteral("gain"), 6, 440,
                                                {QStringLiteral("REPLAYGAIN_TRACK_GAIN=-6.02 dB")});
    controller->start({fileSong(path, 6)}, 0);
    ASSERT_TRUE(waitUntil([&] { return loaded() && !controller->lyricsLoading(); }, 5s));
    ASSERT_TRUE(waitUntil([&] { return player().state().volume < 60; }, 1s));
    // 10^(-6.02 / 20) is about 0.5, so a volume of 100 becomes 50.
    EXPECT_NEAR(player().state().volume, 50, 0.5);
}

TEST_F(MusicOnMpv, PresetsApplyAndARefusedFilterLeavesTheNextSongWithSound) {
    PlayerPrefs::eq = QStringLiteral("bass");
    const PlayItem a = fileSong(Songs::instance().tone(QStringLiteral("e1"), 6, 440), 6);
    const PlayItem b = fileSong(Songs::instance().tone(QStringLiteral("e2"), 6, 660), 6);
    // The path of a real tone with a suffix added names a file that does not exist, so this song
    // fails to open between two good ones.
    const PlayItem junk = fileSong(
        Songs::instance().tone(QStringLiteral("e1"), 6, 440) + QStringLiteral(".missing.mp3"), 6);
    controller->start({a, junk, b}, 0);
    ASSERT_TRUE(waitUntil([&] { return loaded(); }, 5s));
    ASSERT_TRUE(waitUntil([&] { return controller->eqPreset() == EqPreset::bass; }, 2s));
    const QString chain = text("af");
    EXPECT_FALSE(chain.isEmpty());
    runTask(controller->setEq(EqPreset::vocal));
    EXPECT_FALSE(controller->eqFailed());
    EXPECT_NE(text("af"), chain);
    EXPECT_EQ(PlayerPrefs::eq, QStringLiteral("vocal"));

    // A song that does not open leaves the player without a file: libmpv would take any filter
    // text now, and the next song would open without sound.
    controller->skipNext();
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }, 5s));
    const QString vocal = text("af");
    // The first value is there to be refused. The failure must show in eqFailed() and leave both
    // the running filter and the saved preset at vocal.
    runTask(controller->setCustomEq({1000, 0, 0, 0, 0}));
    EXPECT_TRUE(controller->eqFailed());
    EXPECT_EQ(text("af"), vocal);
    EXPECT_EQ(PlayerPrefs::eq, QStringLiteral("vocal"));
    // Cleared so that the check after the next skip speaks only of song b.
    messages.clear();
    controller->skipNext();
    ASSERT_TRUE(waitUntil([&] { return loaded() && player().state().position > 500ms; }, 5s));
    EXPECT_TRUE(messages.isEmpty());
    // The property names the audio output in use, here the null one chosen in the fixture. It
    // would not read so if the song had opened without sound.
    EXPECT_EQ(text("current-ao"), QStringLiteral("null")) << "the song plays through an output";
}

TEST_F(MusicOnMpv, AMissingFileMidQueueDropsItAndPlaysOn) {
    const PlayItem a = fileSong(Songs::instance().tone(QStringLiteral("m1"), 2, 440), 2);
    const PlayItem c = fileSong(Songs::instance().tone(QStringLiteral("m2"), 2, 660), 2);
    // The gone song is reached by the end of the first one, not by a skip, so the wait below has
    // to cover the two seconds of playback.
    controller->start({a, goneSong(QStringLiteral("/nowhere/gone.mp3")), c}, 0);
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }, 10s));
    EXPECT_EQ(messages, QStringList{QStringLiteral("File not found")});
    ASSERT_TRUE(waitUntil([&] { return loaded() && controller->playing(); }, 5s));
    EXPECT_EQ(controller->currentFile(), c.id());
    EXPECT_EQ(namesOf(controller->queue()), namesOf({a, c}));
    // The saved session must lose the song too, or a later restore would bring it back.
    EXPECT_EQ(MusicSessionStore::load()->ids, (QStringList{a.id(), c.id()}));
}

TEST_F(MusicOnMpv, ASecondControllerRestoresTheSessionPausedAtItsPosition) {
    const PlayItem a = fileSong(Songs::instance().tone(QStringLiteral("r1"), 7, 440), 7);
    const PlayItem b = fileSong(Songs::instance().tone(QStringLiteral("r2"), 7, 660), 7);
    controller->start({a, b}, 1);
    ASSERT_TRUE(waitUntil([&] { return loaded(); }, 5s));
    controller->seekTo(5500ms);
    // The second controller learns the position only from the store, so the first one may not be
    // stopped until the new position has been saved.
    ASSERT_TRUE(waitUntil([&] { return MusicSessionStore::load()->position >= 5500ms; }, 2s));
    controller->stop(/*handOver=*/true);
    // Both controllers share one handler, so the player is released before the second one takes it
    // up.
    runTask(handler.release());

    auto second = makeController();
    MusicController::setInstanceForTesting(second.get());
    runTask(second->restore({{a.id(), a.asset()}, {b.id(), b.asset()}}));
    ASSERT_TRUE(waitUntil([&] { return !second->loading() && second->currentFile(); }, 5s));
    EXPECT_EQ(second->index(), 1);
    // Time for a wrongly started playback to show itself before the paused state is checked.
    waitUntil([] { return false; }, 300ms);
    EXPECT_FALSE(player().state().playing);
    EXPECT_NEAR(static_cast<double>(player().state().position.count()), 5500, 300);
    // The second controller dies at the end of this test, so it has to be stopped and released
    // here, and the instance pointer given back to the fixture's controller, before that happens.
    second->stop();
    waitUntil([&] { return handler.released(); }, 2s);
    MusicController::setInstanceForTesting(controller.get());
}

TEST_F(MusicOnMpv, ASongOfTwentyOneMinutesPicksUpFromTenMinutes) {
    const QString path = Songs::instance().silentLong();
    ASSERT_FALSE(path.isEmpty());
    // Stands in for an earlier listen that stopped at ten of the 21 minutes, so the start below
    // finds a position to resume.
    MusicResumeStore::note(path, 10min, 21min);
    controller->start({fileSong(path, 21 * 60)}, 0);
    ASSERT_TRUE(waitUntil([&] { return loaded(); }, 10s));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Picking up from 10:00")});
    ASSERT_TRUE(waitUntil([&] { return player().state().position >= 10min; }, 3s));
    // The upper limit shows that playback began at the noted position and did not jump past it,
    // with three seconds for the waits.
    EXPECT_LT(player().state().position, 10min + 3s);
}

} // namespace
} // namespace music_test
