// The load flow of music on its own, on a fake shared player and a fake clock, with the hooks a
// controller would give it recorded: which end of a song counts, superseded opens, a song whose
// file is gone, and the release of a file with its reopen.
#include "app/music/music_eq.h"
#include "app/music/music_fades.h"
#include "app/music/music_level.h"
#include "app/music/music_library.h"
#include "app/music/music_load_flow.h"
#include "app/music/music_preload.h"
#include "app/music/music_queue.h"
#include "app/music/music_resume_store.h"
#include "app/music/music_session_keeper.h"
#include "app/music/music_song_infos.h"
#include "app/music/now_playing_details.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_prefs.h"

#include "music_items.h"
#include "qt_print.h"

#include "support/fake_clock.h"
#include "support/fake_media_player.h"
#include "support/fake_screen_timers.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing_support::FakeMedia;
using testing_support::FakeMediaPlayer;

namespace music_test {
namespace {

// Puts a real MusicLoadFlow, with its real helper parts, on a fake player and a fake clock. The
// hooks only count calls or collect messages and never touch the queue, so a change in the queue
// comes from the flow or from the test itself. No time goes by unless a test calls pass().
class MusicLoadFlowTest : public ::testing::Test {
protected:
    // The stores and the library instance are shared by the whole process, so state left by an
    // earlier test is cleared here. The body runs after all the members are built, so library
    // already exists when its address is registered.
    MusicLoadFlowTest() {
        PlayerPrefs::reset();
        MusicResumeStore::resetForTesting();
        MusicLibrary::setInstanceForTesting(&library);
    }
    // Runs while all the members are still alive: the flow is stopped first, then two seconds of
    // fake time let pending timers and tasks end. The library pointer is cleared before the
    // library itself is destroyed.
    ~MusicLoadFlowTest() override {
        loads.stop();
        pass(2s);
        MusicLibrary::setInstanceForTesting(nullptr);
        MusicResumeStore::resetForTesting();
        PlayerPrefs::reset();
    }

    // A finished pool job can post an event whose handler starts another job, so one look at each
    // is not enough. Twelve rounds follow such chains without moving the fake clock, and the fixed
    // number keeps an endless chain from hanging the test.
    void settle() {
        for (int i = 0; i < 12; ++i) {
            QThreadPool::globalInstance()->waitForDone(5000);
            QCoreApplication::processEvents();
        }
    }
    void pass(milliseconds time) {
        settle();
        // Time moves in steps of 10 ms with a settle after each, so work started by one timer can
        // set the next one at the right moment. pass(50ms) makes five steps, and a time that is no
        // multiple of ten is rounded up.
        for (milliseconds passed{0}; passed < time; passed += 10ms) {
            clock.advance(10ms);
            settle();
        }
    }
    // Songs named by letters, each `length` long on the fake player, made the queue.
    void queueOf(const char* letters, milliseconds length = 6s, int index = 0) {
        // The items take whole seconds, so 6s becomes 6, and a length under one second would
        // become 0.
        QList<PlayItem> items = songs(letters, length.count() / 1000);
        for (const PlayItem& item : items) {
            // The fake medium is registered under the item's id and with the same length, so the
            // queue and the player agree about the song.
            player.addMedia(item.id(), FakeMedia{.duration = length, .width = 0, .height = 0});
        }
        queue.start(items, index, false);
    }

    testing_support::TemporaryPreferences preferences;
    testing_support::FakeClock clock;
    testing_support::FakeScreenTimers timers{clock};
    // The handler below takes ownership through its unique_ptr. This reference stays valid only as
    // long as the handler lives and must not be deleted here.
    FakeMediaPlayer& player = *new FakeMediaPlayer(&clock);
    PlaybackAudioHandler handler{std::unique_ptr<AbstractMediaPlayer>(&player), clock.source()};
    MusicLibrary library;
    MusicQueue queue{1};
    MusicLevel level;
    const std::function<AbstractMediaPlayer&()> source = [this]() -> AbstractMediaPlayer& {
        return player;
    };
    MusicFades fades{source, timers, [] { return 100.0; }};
    MusicPreload preload{source, [] { return PreloadWish{}; }};
    MusicSessionKeeper session;
    MusicEq eq{source, [] {}};
    MusicSongInfos infos{[]() -> QCoro::Task<LibraryService::AudioInfoMap> { co_return {}; }};
    // loadGen calls loads, which is declared further down. That works because the lambda reads it
    // when called, so nothing may call this hook while the fixture is still being built.
    NowPlayingDetails details{NowPlayingHooks{
        .player = source,
        .song = [] { return std::optional<NowPlayingSong>(); },
        .loadGen = [this] { return loads.gen(); },
        .changed = [] {},
        .message = [](const QString&) {},
        .artLoaded = nullptr,
        .albumArt = [](QString, int) -> QCoro::Task<std::optional<QByteArray>> {
            co_return std::nullopt;
        },
        .audioSpectrum = [](QString) -> QCoro::Task<std::optional<AudioSpectrum>> {
            co_return std::nullopt;
        },
        .makeCast = nullptr,
        .wakeLock = nullptr,
    }};
    // What the hooks were asked.
    QStringList messages;
    int ended = 0;
    int stops = 0;
    int skips = 0;
    bool active = true;
    // Built last because it is handed the members above, and for the same reason destroyed first.
    MusicLoadFlow loads{MusicLoadParts{.queue = queue,
                                       .fades = fades,
                                       .level = level,
                                       .preload = preload,
                                       .session = session,
                                       .eq = eq,
                                       .infos = infos,
                                       .details = details,
                                       .timers = timers},
                        MusicLoadHooks{
                            .handler = [this]() -> PlaybackAudioHandler& { return handler; },
                            .active = [this] { return active; },
                            .level = [] { return 100.0; },
                            .setPosition = [](milliseconds) {},
                            .changed = [] {},
                            .message = [this](const QString& text) { messages.append(text); },
                            .saveQueue = [] {},
                            .syncPreload = [] {},
                            .applyReplayGain = [] {},
                            .ended = [this] { ++ended; },
                            .skipNext = [this] { ++skips; },
                            .stop = [this] { ++stops; },
                        }};
};

TEST_F(MusicLoadFlowTest, OnlyTheEndOfTheEntryItOpenedCounts) {
    queueOf("AB");
    loads.load(MusicLoadRequest{});
    pass(50ms);
    ASSERT_FALSE(loads.loading());
    EXPECT_EQ(loads.currentFile(), QStringLiteral("/m/A.mp3"));
    // The player numbers its playlist entries, and this number is what ties an end event to the
    // song the flow opened.
    const qint64 opened = player.state().entry;
    EXPECT_TRUE(loads.endCounts(opened));
    EXPECT_FALSE(loads.endCounts(opened - 1)) << "the end of the song before";

    // The song's end comes while the next one still opens: it is not the loaded song's.
    player.holdOpens(true);
    // Keeps the old song sounding while the open of B is held back, the state in which an end of A
    // could be mistaken for an end of B.
    player.keepPlayingWhileOpening(true);
    queue.setIndex(1);
    loads.load(MusicLoadRequest{});
    pass(20ms);
    ASSERT_TRUE(player.hasPendingOpen());
    EXPECT_FALSE(loads.endCounts(opened)) << "no entry counts while a song opens";
    ASSERT_TRUE(player.completeOpen());
    pass(50ms);
    EXPECT_EQ(loads.currentFile(), QStringLiteral("/m/B.mp3"));
    EXPECT_EQ(ended, 0) << "the old entry's end did not count for the loaded song";
    EXPECT_TRUE(loads.endCounts(player.state().entry));
}

TEST_F(MusicLoadFlowTest, ANewerLoadSupersedesOneStillOpening) {
    queueOf("AB");
    player.holdOpens(true);
    loads.load(MusicLoadRequest{});
    pass(20ms);
    ASSERT_TRUE(player.hasPendingOpen());
    const quint64 first = loads.gen();
    // The test is bound to the first load's generation and asked again after the second load has
    // begun.
    const std::function<bool()> superseded = loads.supersededTest(first);
    queue.setIndex(1);
    player.holdOpens(false);
    loads.load(MusicLoadRequest{});
    // Asked before any time passes: the call to load() alone is enough to outdate the first one.
    EXPECT_TRUE(superseded());
    pass(100ms);
    EXPECT_FALSE(loads.loading());
    EXPECT_EQ(loads.currentFile(), QStringLiteral("/m/B.mp3"));
    EXPECT_TRUE(messages.isEmpty()) << "the superseded open fails quietly";
}

TEST_F(MusicLoadFlowTest, ASongWhoseFileIsGoneLeavesTheQueueAndTheNextOneOpens) {
    QList<PlayItem> items = songs("AC");
    // The queue becomes A, Gone, C and starts at index 1. Once Gone is dropped, C moves into index
    // 1 and is the song to open.
    items.insert(1, goneSong(QStringLiteral("/m/Gone.mp3")));
    queue.start(items, 1, false);
    loads.load(MusicLoadRequest{});
    pass(100ms);
    EXPECT_EQ(messages, QStringList{QStringLiteral("File not found")});
    EXPECT_EQ(namesOf(queue.items()), QStringLiteral("A,C"));
    EXPECT_EQ(loads.currentFile(), QStringLiteral("/m/C.mp3"));
    EXPECT_EQ(stops, 0);

    // With the only song gone there is nothing left to move on to, so the flow asks for a stop
    // instead of another load.
    queue.start({goneSong(QStringLiteral("/m/Gone.mp3"))}, 0, false);
    loads.load(MusicLoadRequest{});
    pass(100ms);
    EXPECT_EQ(stops, 1) << "a queue left empty stops music";
}

TEST_F(MusicLoadFlowTest, AReleasedFileReopensWhereItWasUnlessALoadCameBetween) {
    // A minute is far longer than the fake time spent here, so no song end interferes.
    queueOf("AB", 60s);
    loads.load(MusicLoadRequest{});
    pass(2s);
    // release() gives back a function that opens the file again. Until it is called the flow goes
    // on reporting that it is loading.
    std::function<QCoro::Task<void>()> reopen = testing_support::runTask(loads.release());
    EXPECT_TRUE(loads.loading());
    EXPECT_EQ(player.calls().count(QStringLiteral("stop")), 1);
    testing_support::runTask(reopen());
    pass(50ms);
    EXPECT_FALSE(loads.loading());
    // Two seconds had played before the release. A reopen from the beginning would show only about
    // 50 ms.
    EXPECT_GE(player.state().position, 2s) << "opened where it was";
    EXPECT_TRUE(player.state().playing);

    // The same song loaded anew from its beginning while its file was free: that load stands.
    reopen = testing_support::runTask(loads.release());
    loads.load(MusicLoadRequest{});
    pass(50ms);
    // Counted after the new load has opened, so any further open could come only from the outdated
    // reopen function.
    const qsizetype opens = player.calls().count(QStringLiteral("open"));
    testing_support::runTask(reopen());
    pass(50ms);
    EXPECT_EQ(player.calls().count(QStringLiteral("open")), opens);
    // The new load began at zero and has played for about a tenth of a second. Going back to the
    // released position would show more than two.
    EXPECT_LT(player.state().position, 1s);
}

TEST_F(MusicLoadFlowTest, AStreamWithRequestHeadersOpensAndKeepsItsHeaders) {
    const QUrl address(QStringLiteral("http://radio.example/live.mp3"));
    const PlayItem stream = PlayItem::network(
        address, QStringLiteral("Live"),
        PlayItem::NetworkOptions{.duration = {},
                                 .headers = {{QStringLiteral("Referer"),
                                              QStringLiteral("http://radio.example/")}},
                                 .isAudio = true,
                                 .subtitle = std::nullopt});
    queue.start({stream}, 0, false);
    // Opened twice: the headers handed to the first open are still the queue's own after it.
    for (int round = 0; round < 2; ++round) {
        loads.load(MusicLoadRequest{});
        pass(100ms);
        ASSERT_FALSE(loads.loading());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        // Holds in the second round too: a new open replaces the playlist entry and does not add
        // to it.
        EXPECT_EQ(player.state().playlist.entries.size(), 1);
        ASSERT_EQ(queue.items().size(), 1);
        EXPECT_EQ(queue.items().front().headers().value(QStringLiteral("Referer")),
                  QStringLiteral("http://radio.example/"));
    }
}

} // namespace
} // namespace music_test
