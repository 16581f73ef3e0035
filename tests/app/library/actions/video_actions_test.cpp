/*
 * Checks where a chosen item goes when it is played: a song to the music controller with the
 * list's other songs, a video to the player page with the whole list, or, when the setting asks
 * for it, a library video to another program. Recording fakes take the place of the music
 * controller and the page stack, so each test reads what was requested of them. A play task lasts
 * as long as its page, so tests keep the task, check the push, close the page and then run the
 * task to its end. The fakes sit in process-wide slots and must be taken out again before they are
 * destroyed.
 */
#include "app/library/actions/video_actions.h"

#include "app/account/settings_service.h"
#include "app/library/scan/desktop_asset.h"
#include "app/library/stores/recent_store.h"
#include "app/look/snackbars.h"
#include "app/music/music_controller.h"
#include "app/player/playback_audio_handler.h"
#include "app/player/player_route.h"
#include "app/player/player_screen_defaults.h"
#include "app/shell/navigator.h"

#include "support/case_name.h"
#include "support/fake_media_player.h"
#include "support/run_task.h"
#include "support/temporary_preferences.h"
#include "tests/app/library/test_assets.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::runTask;

// Records what playItems asks of the music controller.
class RecordingMusic final : public MusicController {
public:
    void start(QList<PlayItem> items, int index, MusicStartOptions options) override {
        // Of the options only shuffle is kept, since it is the one the routing tests compare.
        started.append(Start{items, index, options.shuffle});
    }
    void stop(bool handOver) override { stops.append(handOver); }

    struct Start {
        QList<PlayItem> items;
        int index;
        bool shuffle;
    };
    QList<Start> started;
    QList<bool> stops;
};

// Stands in for the window's page stack: records each push and closes it on request.
class PageHost {
public:
    // The host announces itself before listening, and the destructor undoes both, so a later
    // test's pushes never reach a destroyed host.
    PageHost() {
        Navigator::instance().attachHost();
        m_connection =
            QObject::connect(&Navigator::instance(), &Navigator::pushRequested,
                             [this](int request, const QUrl& page, const QVariantMap& properties) {
                                 // Keeps the request number, needed later to report that page
                                 // closed, and the bare file name, so tests need not know the
                                 // page's full address.
                                 pushes.append(Push{request, page.fileName(), properties});
                             });
    }
    ~PageHost() {
        QObject::disconnect(m_connection);
        Navigator::instance().detachHost();
    }

    // Reports each recorded page as closed, which lets the waiting play tasks finish. The records
    // stay in the list, so a test that plays again must clear them or the old requests would be
    // closed twice.
    void closeAll() {
        for (const Push& push : pushes) {
            Navigator::instance().pageClosed(push.request, {});
        }
    }

    struct Push {
        int request;
        QString file;
        QVariantMap properties;
    };
    QList<Push> pushes;

private:
    QMetaObject::Connection m_connection;
};

// Builds a network item, which counts as a stream and not as a file on this machine. The name
// serves as title too, so lists can be compared by titles.
PlayItem item(const QString& name, bool audio) {
    PlayItem::NetworkOptions options;
    options.isAudio = audio;
    return PlayItem::network(QUrl(QStringLiteral("https://example.com/") + name), name, options);
}

QStringList titlesOf(const QList<PlayItem>& items) {
    QStringList titles;
    for (const PlayItem& i : items) {
        // An item without a title gives an empty string, so the titles keep the same positions as
        // the items.
        titles << i.title().value_or(QString());
    }
    return titles;
}

class VideoActionsTest : public ::testing::Test {
protected:
    void SetUp() override { MusicController::setInstanceForTesting(&music); }
    // Runs before the members are destroyed, so the global controller pointer never outlives the
    // recorder. Clearing the opener also drops a lambda that may refer to a finished test's
    // locals.
    void TearDown() override {
        MusicController::setInstanceForTesting(nullptr);
        setExternalOpenerForTesting({});
    }

    RecordingMusic music;
    PageHost host;
    QObject screen;
};

// ---- the routing of playItems, over the list [video A, song B, video C, song D] ----

struct RouteCase {
    // One choice from the four-item list and its expected result. A case uses either the music
    // fields or the hand-over field, and the page is checked in both.
    const char* name;
    int index;
    bool shuffle;
    // Music road:
    const char* musicQueue; // "" when music is not started
    int musicIndex;
    // Video road:
    bool stopsWithHandOver;
    const char* page;
};

class PlayItemsRouting : public VideoActionsTest,
                         public ::testing::WithParamInterface<RouteCase> {};

TEST_P(PlayItemsRouting, SendsSongsToMusicAndEverythingElseToThePlayer) {
    const RouteCase& c = GetParam();
    const QList<PlayItem> list{item(QStringLiteral("A"), false), item(QStringLiteral("B"), true),
                               item(QStringLiteral("C"), false), item(QStringLiteral("D"), true)};
    // The task is held and not awaited yet: it ends only once the page closes, and waiting here
    // would hold up the very call that closes it.
    auto task = playItems(&screen, list, c.index,
                          PlayOptions{.shuffle = c.shuffle, .heroTag = QStringLiteral("all:x")});

    // No event loop turn comes before this check, so the page must be pushed before playItems
    // first gives up control.
    ASSERT_EQ(host.pushes.size(), 1);
    EXPECT_EQ(host.pushes.first().file, QString::fromUtf8(c.page));
    if (*c.musicQueue) {
        ASSERT_EQ(music.started.size(), 1);
        EXPECT_EQ(titlesOf(music.started.first().items).join(u','),
                  QString::fromUtf8(c.musicQueue));
        EXPECT_EQ(music.started.first().index, c.musicIndex);
        EXPECT_EQ(music.started.first().shuffle, c.shuffle);
        EXPECT_TRUE(music.stops.isEmpty()) << "music is not stopped first";
    } else {
        EXPECT_TRUE(music.started.isEmpty());
        // Comparing the whole list demands exactly one stop, with the hand-over flag as expected.
        EXPECT_EQ(music.stops, QList<bool>{c.stopsWithHandOver});
        // The player gets its list through a route object in the page's properties. A missing
        // property or another type converts to null, which the assertion below catches.
        auto* route =
            host.pushes.first().properties.value(QStringLiteral("route")).value<PlayerRoute*>();
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(titlesOf(route->items()),
                  (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                               QStringLiteral("D")}));
        // The player receives songs and videos together, so the chosen index needs no conversion,
        // unlike the index in the music queue.
        EXPECT_EQ(route->startIndex(), c.index);
        EXPECT_EQ(route->shuffle(), c.shuffle);
        EXPECT_EQ(route->heroTag(), QStringLiteral("all:x"));
    }
    // The page is closed first; run before that, the task would have nothing to end it.
    host.closeAll();
    runTask(std::move(task));
}

// For index 3 the choice is D; the songs alone are B and D, so D stands at index 1 of the queue.
// Index 1 chooses B, which becomes 0. The queue keeps the songs before the chosen one, and shuffle
// changes neither queue nor index.
const RouteCase kRoutes[] = {
    {"ChosenSongQueuesTheSongsFromIt", 3, false, "B,D", 1, false, "MusicPlayerScreen.qml"},
    {"ChosenFirstSongStartsAtIt", 1, false, "B,D", 0, false, "MusicPlayerScreen.qml"},
    {"ChosenSongWithShuffleGoesToMusic", 3, true, "B,D", 1, false, "MusicPlayerScreen.qml"},
    {"ChosenVideoStopsMusicAndOpensThePlayer", 2, false, "", 0, true, "PlayerScreen.qml"},
    {"ChosenFirstVideoWithShuffle", 0, true, "", 0, true, "PlayerScreen.qml"},
};
INSTANTIATE_TEST_SUITE_P(Cases, PlayItemsRouting, ::testing::ValuesIn(kRoutes),
                         testing_support::CaseName{});

TEST_F(VideoActionsTest, PlayItemsCompletesWhenItsPageHasClosed) {
    bool done = false;
    const QList<PlayItem> list{item(QStringLiteral("A"), false)};
    // The lambda has a name because its captures live in the lambda object, not in the coroutine.
    // It must therefore outlive the task that uses them.
    auto run = [&]() -> QCoro::Task<void> {
        co_await playItems(&screen, list, 0);
        done = true;
    };
    auto task = run();
    // Gives a task that ends too early the chance to do so, so that the check below would notice
    // it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    host.closeAll();
    runTask(std::move(task));
    EXPECT_TRUE(done);
}

// ---- playVideos ----

class PlayVideosTest : public VideoActionsTest {
protected:
    // These tests change a setting that decides where a video opens, so the preferences belong to
    // a single test.
    testing_support::TemporaryPreferences preferences;
};

// A chosen video that lies on this machine starts loading before its page is pushed; songs and
// streams do not.
TEST_F(PlayVideosTest, AChosenLibraryVideoStartsLoadingBeforeItsPageIsPushed) {
    auto fake = std::make_unique<testing_support::FakeMediaPlayer>();
    // The handler takes ownership of the player below, so this reference is kept for reading its
    // records and is valid only while the handler lives.
    testing_support::FakeMediaPlayer& player = *fake;
    PlaybackAudioHandler handler(std::move(fake));
    PlayerScreenDefaults::setForTesting(&handler, nullptr);
    // Stays at -1 if no push is seen, which differs from a push that came with no preload.
    qsizetype preloadsAtPush = -1;
    // Runs during the push itself and so sees whether loading had already begun. Each push
    // overwrites the value, so the one left at the end belongs to the last item played.
    const auto connection = QObject::connect(&Navigator::instance(), &Navigator::pushRequested,
                                             [&] { preloadsAtPush = player.preloads().size(); });
    const QString path = QStringLiteral("/v/my film.mkv");
    const QList<PlayItem> list{
        item(QStringLiteral("A"), false),
        PlayItem::asset(DesktopAsset::fromDetails(path, 1, 0, {}, /*audio=*/false)),
        PlayItem::asset(DesktopAsset::fromDetails(QStringLiteral("/m/b.mp3"), 1, 0, {},
                                                  /*audio=*/true))};

    QList<qsizetype> preloadsAfter;
    // The counts add up over the rounds: stream 0, song 0, then film 1. The film goes last so that
    // the count noted at the final push is its own.
    for (int index : {0, 2, 1}) {
        auto task = playItems(&screen, list, index);
        preloadsAfter.append(player.preloads().size());
        host.closeAll();
        // Forgets the closed page, so the next round closes just its own.
        host.pushes.clear();
        runTask(std::move(task));
    }
    const QList<testing_support::FakeMediaPlayer::LoadRequest> preloads = player.preloads();
    // The connection has no context object and its lambda refers to locals of this test, so it
    // must be cut before they go out of scope.
    QObject::disconnect(connection);
    // The detached sub-auto request ends before its player goes.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
    }
    // Takes the handler out of the global defaults while it still exists.
    PlayerScreenDefaults::setForTesting(nullptr, nullptr);

    EXPECT_EQ(preloadsAfter, (QList<qsizetype>{0, 0, 1})) << "a stream and a song get none";
    ASSERT_EQ(preloads.size(), 1);
    EXPECT_EQ(preloads.at(0).location, path);
    EXPECT_EQ(preloads.at(0).start, std::nullopt);
    EXPECT_EQ(preloadsAtPush, 1) << "the load starts before the page is pushed";
}

TEST_F(PlayVideosTest, VideosBecomeLibraryItemsForThePlayer) {
    auto a = home_testing::video(QStringLiteral("/v/a.mkv"), QStringLiteral("a.mkv"));
    auto b = home_testing::video(QStringLiteral("/v/b.mkv"), QStringLiteral("b.mkv"));
    auto task =
        playVideos(&screen, {a, b}, 1, PlayOptions{.heroTag = QStringLiteral("all:/v/b.mkv")});
    ASSERT_EQ(host.pushes.size(), 1);
    auto* route =
        host.pushes.first().properties.value(QStringLiteral("route")).value<PlayerRoute*>();
    ASSERT_NE(route, nullptr);
    ASSERT_EQ(route->count(), 2);
    // The item holds the very asset that was passed in, not an equal copy.
    EXPECT_EQ(route->items().at(1).asset(), b);
    EXPECT_EQ(route->startIndex(), 1);
    host.closeAll();
    runTask(std::move(task));
}

TEST_F(PlayVideosTest, OpenedExternallyAVideoWithoutTitleIsRecordedAsVideo) {
    runTask(SettingsService::setAlwaysOpenExternally(true));
    QList<MediaAssetPtr> asked;
    setExternalOpenerForTesting([&](MediaAssetPtr video) -> QCoro::Task<bool> {
        asked.append(video);
        co_return true;
    });
    auto a = home_testing::video(QStringLiteral("/v/a.mkv"), QString());
    auto b = home_testing::video(QStringLiteral("/v/b.mkv"));
    // The chosen index 1 of {b, a} is a. Only that video goes to the other program, shuffle or
    // not, and since no page opens the task can run straight to its end.
    runTask(playVideos(&screen, {b, a}, 1, PlayOptions{.shuffle = true}));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), a);
    EXPECT_TRUE(host.pushes.isEmpty());
    const QList<RecentEntry> recents = RecentStore::all();
    ASSERT_EQ(recents.size(), 1);
    EXPECT_EQ(recents.first().assetId, QStringLiteral("/v/a.mkv"));
    EXPECT_EQ(recents.first().name, QStringLiteral("Video"));
}

TEST_F(PlayVideosTest, WhenTheOtherProgramCannotStartTheMessageShowsAndNothingIsRecorded) {
    runTask(SettingsService::setAlwaysOpenExternally(true));
    setExternalOpenerForTesting([](MediaAssetPtr) -> QCoro::Task<bool> { co_return false; });
    runTask(playVideos(&screen, {home_testing::video(QStringLiteral("/v/a.mkv"))}, 0));
    EXPECT_EQ(Snackbars::instance().last(), QStringLiteral("Couldn't open the video"));
    // A recent entry depends on the opener's success, so a failed start leaves the list empty.
    EXPECT_TRUE(RecentStore::all().isEmpty());
}

TEST_F(PlayVideosTest, WithTheScreenGoneNothingOpensAndNothingIsRecorded) {
    runTask(SettingsService::setAlwaysOpenExternally(true));
    int asked = 0;
    setExternalOpenerForTesting([&](MediaAssetPtr) -> QCoro::Task<bool> {
        ++asked;
        co_return true;
    });
    // A null screen stands for one that has gone. The external setting is on, so the untouched
    // counter shows that the opener was not reached, and the empty push list that the player did
    // not step in.
    runTask(playVideos(nullptr, {home_testing::video(QStringLiteral("/v/a.mkv"))}, 0));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(RecentStore::all().isEmpty());
    EXPECT_TRUE(host.pushes.isEmpty());
}

} // namespace
