// The player screen's state against the fake player: loading and resuming, supersession,
// progress, the queue with shuffle, moving between items, the end of an item, the stop routine
// and giving the shared player back.

#include "tests/app/player/player_screen_fixture.h"

#include "app/library/stores/recent_store.h"
#include "app/library/stores/video_memory_store.h"
#include "app/library/thumbnails/thumbnail_cache.h"
#include "app/library/thumbnails/thumbnail_source.h"
#include "app/library/video_choices.h"
#include "app/network/stream_progress_store.h"
#include "app/player/player_prefs.h"
#include "app/player/player_preload.h"

#include "support/case_name.h"
#include "support/run_task.h"

#include <QSignalSpy>

#include <set>

namespace player_test {
namespace {

using testing_support::runTask;
using LoadStage = PlayerScreenState::LoadStage;

// No entry gives nullopt, while an entry that was opened but has no progress gives 0. Tests that
// need to tell the two apart read the result with value_or(-1).
std::optional<qint64> recentPosition(const QString& id) {
    const std::optional<RecentEntry> entry = RecentStore::progressFor(id);
    return entry ? std::optional<qint64>(entry->pos) : std::nullopt;
}

// ---- the resume rule ----

struct ResumeCase {
    const char* name;
    qint64 positionMs;
    qint64 durationMs;
    // The position expected back, unchanged from positionMs; nullopt means playback starts at
    // zero.
    std::optional<qint64> resumed;
};

class ResumeRule : public ::testing::TestWithParam<ResumeCase> {};

// Both bounds are exclusive. For a duration of 100000 ms, 5000 and 95000 start at zero, while 5001
// and 94999 are resumed as they are. A duration of zero or less gives no resume, and with a
// duration of 1 ms no position can be above five seconds and below 95 percent at once.
TEST_P(ResumeRule, KeepsOnlyPositionsBeyondFiveSecondsAndBeforeNinetyFivePercent) {
    const ResumeCase& c = GetParam();
    const std::optional<std::chrono::milliseconds> resumed =
        PlayerScreenState::resumePosition(c.positionMs, c.durationMs);
    ASSERT_EQ(resumed.has_value(), c.resumed.has_value());
    if (resumed) {
        EXPECT_EQ(resumed->count(), *c.resumed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, ResumeRule,
    ::testing::Values(ResumeCase{"ExactlyFiveSecondsStartsAtZero", 5000, 100000, std::nullopt},
                      ResumeCase{"JustBeyondFiveSecondsResumes", 5001, 100000, 5001},
                      ResumeCase{"ExactlyNinetyFivePercentStartsAtZero", 95000, 100000,
                                 std::nullopt},
                      ResumeCase{"JustBelowNinetyFivePercentResumes", 94999, 100000, 94999},
                      ResumeCase{"ZeroDurationStartsAtZero", 30000, 0, std::nullopt},
                      ResumeCase{"NegativeDurationStartsAtZero", 30000, -1, std::nullopt},
                      ResumeCase{"OneMillisecondDurationNeverResumes", 6000, 1, std::nullopt},
                      ResumeCase{"PositionBeyondTheEndStartsAtZero", 200000, 100000, std::nullopt}),
    testing_support::CaseName{});

// ---- loading ----

class PlayerLoadTest : public PlayerScreenTest {};

// open() does not move the fake clock, so a position of exactly 30 s comes from the kept entry and
// not from playing. The preview path equals the item's id because video() uses the path for both.
TEST_F(PlayerLoadTest, ALibraryVideoResumesFromItsRecentEntryAndIsRecordedAgain) {
    const PlayItem item = video(QStringLiteral("/videos/a.mp4"));
    runTask(RecentStore::recordOpened(item.id(), QStringLiteral("a.mp4")));
    runTask(RecentStore::updateProgress(item.id(), 30000, 100000));

    PlayerScreenState& state = open({item});

    EXPECT_FALSE(state.loading());
    EXPECT_EQ(state.title(), QStringLiteral("a.mp4"));
    EXPECT_EQ(fake->state().position, 30s);
    EXPECT_EQ(state.recentKey(), item.id());
    EXPECT_FALSE(state.streamKey().has_value());
    ASSERT_TRUE(handler->currentMedia().has_value());
    EXPECT_EQ(handler->currentMedia()->id, item.id());
    // Holding the stop routine marks this screen as the current owner of the shared player; the
    // tests on closing and on a second screen depend on that ownership.
    EXPECT_TRUE(handler->holdsStop(state.stopOwner()));
    EXPECT_TRUE(state.progressTimerActive());
    EXPECT_EQ(state.loadStage(), LoadStage::Done);
    EXPECT_EQ(fake->mpvProperties().value(QStringLiteral("volume-max")), QStringLiteral("200"));
    EXPECT_EQ(fake->mpvProperties().value(QStringLiteral("sub-auto")), QStringLiteral("no"));
    EXPECT_EQ(state.previews()->path(), item.id());
}

// An item's progress is kept under either a recent key or a stream key. Here the stream key is
// set, so the recents stay empty even though the item was opened.
TEST_F(PlayerLoadTest, AStreamResumesFromItsStoredProgressAndKeepsNoRecent) {
    const PlayItem item = stream(QStringLiteral("https://example.org/live.m3u8"));
    runTask(StreamProgressStore::save(item.id(), 42000, 100000));

    PlayerScreenState& state = open({item});

    EXPECT_EQ(fake->state().position, 42s);
    EXPECT_EQ(state.streamKey(), item.id());
    EXPECT_FALSE(state.recentKey().has_value());
    EXPECT_TRUE(RecentStore::all().isEmpty());
    EXPECT_FALSE(state.previews()->path().has_value()) << "streams have no seek previews";
    EXPECT_TRUE(state.sidecarSubtitles().isEmpty());
}

// 95000 of 100000 ms is exactly the upper bound of the resume rule, checked here through a whole
// load instead of the static function.
TEST_F(PlayerLoadTest, AKeptPositionAtTheBoundsStartsAtTheBeginning) {
    const PlayItem item = video(QStringLiteral("/videos/a.mp4"));
    runTask(RecentStore::recordOpened(item.id(), QStringLiteral("a.mp4")));
    runTask(RecentStore::updateProgress(item.id(), 95000, 100000));

    open({item});

    EXPECT_EQ(fake->state().position, 0ms);
}

TEST_F(PlayerLoadTest, AnItemWithoutTitleIsCalledVideo) {
    std::shared_ptr<TestAsset> asset;
    // The returned item is dropped: the call is made to register the media and to get the asset,
    // whose title is cleared before a new item is built around it.
    video(QStringLiteral("/videos/untitled.mp4"), 100s, &asset);
    asset->title.reset();
    PlayerScreenState& state = open({PlayItem::asset(asset)});
    EXPECT_EQ(state.title(), QStringLiteral("Video"));
    EXPECT_EQ(handler->currentMedia()->title, QStringLiteral("Video"));
}

TEST_F(PlayerLoadTest, SidecarSubtitlesOfAVideoFileAreOffered) {
    sidecarFiles = {QStringLiteral("/videos/a.en.srt")};
    PlayerScreenState& state = open({video(QStringLiteral("/videos/a.mp4"))});
    EXPECT_EQ(state.sidecarSubtitles(), sidecarFiles);
    EXPECT_TRUE(state.controls()->showSubtitlesButton());
}

// The folder name has a space, so the sidecar request must carry the decoded local path and not
// the address. A subtitle choice is stored under the item's id beforehand, which makes the "no"
// track below mean that the choice was left unused, not that there was none.
TEST_F(PlayerLoadTest, AnOpenedFileIsOfferedItsSidecarsButGetsNoPreviewsOrChoices) {
    sidecarFiles = {QStringLiteral("/tmp/my films/x.srt")};
    const QString path = QStringLiteral("/tmp/my films/x.mp4");
    runTask(VideoMemoryStore::setSubtitle(PlayItem::idOf(QUrl::fromLocalFile(path)),
                                          VideoChoices::subtitleFile(sidecarFiles.at(0))));
    PlayerScreenState& state = open({openedFile(path)});
    EXPECT_EQ(sidecarsAskedFor, QStringList{path});
    EXPECT_EQ(state.sidecarSubtitles(), sidecarFiles);
    EXPECT_TRUE(state.controls()->showSubtitlesButton());
    EXPECT_EQ(state.chosenSubtitleFile(), std::nullopt) << "offered, not selected";
    EXPECT_EQ(fake->state().track.subtitle, QStringLiteral("no"));
    EXPECT_FALSE(state.previews()->path().has_value());
    EXPECT_EQ(state.streamKey(), PlayItem::idOf(QUrl::fromLocalFile(path)));
}

TEST_F(PlayerLoadTest, RememberedTrackChoicesAreRestoredForALibraryVideo) {
    const PlayItem item = video(QStringLiteral("/videos/a.mp4"));
    // Registers the same file again, now with two tracks of each kind, so that the remembered
    // track "2" exists when the choices are restored.
    fake->addMedia(item.id(), FakeMedia{.duration = 100s, .audioTracks = 2, .subtitleTracks = 2});
    runTask(VideoMemoryStore::setAudioTrack(item.id(), QStringLiteral("2")));
    runTask(VideoMemoryStore::setSubtitle(item.id(),
                                          VideoChoices::embeddedSubtitle(QStringLiteral("2"))));
    open({item});
    EXPECT_EQ(fake->state().track.audio, QStringLiteral("2"));
    EXPECT_EQ(fake->state().track.subtitle, QStringLiteral("2"));
}

// With no audio track the wait cannot be met. The checks at 2900 ms and 3100 ms lie on both sides
// of the three-second limit: no track is selected while waiting, nor once the wait is given up,
// and giving up is no failure.
TEST_F(PlayerLoadTest, TrackChoicesWaitAtMostThreeSecondsForAnAudioTrack) {
    const PlayItem item = video(QStringLiteral("/videos/a.mp4"));
    fake->addMedia(item.id(), FakeMedia{.duration = 100s, .audioTracks = 0});
    runTask(VideoMemoryStore::setAudioTrack(item.id(), QStringLiteral("1")));
    PlayerScreenState& state = open({item});
    advance(2900ms);
    EXPECT_EQ(calls(QStringLiteral("selectAudioTrack")), 0);
    advance(200ms);
    EXPECT_EQ(calls(QStringLiteral("selectAudioTrack")), 0);
    EXPECT_FALSE(state.failed());
}

TEST_F(PlayerLoadTest, ARefusedRecentsWriteDoesNotStopTheVideo) {
    // Each preference write is refused while the load runs. Recording the recent entry is one of
    // its steps, and the load has to go on past the refusal to start the progress timer.
    prefs->setFailureInjector([](const std::vector<PreferenceWrite>&) { return true; });
    PlayerScreenState& state = open({video(QStringLiteral("/videos/a.mp4"))});
    prefs->setFailureInjector({});
    EXPECT_FALSE(state.failed());
    EXPECT_FALSE(state.loading());
    EXPECT_TRUE(state.progressTimerActive());
}

TEST_F(PlayerLoadTest, ARefusedAddressShowsTheErrorView) {
    // One open is attempted and its refusal leads straight to the error view, with no second try.
    PlayerScreenState& state =
        open({PlayItem::network(QUrl(QStringLiteral("av://v4l2:/dev/video0")))});
    EXPECT_TRUE(state.failed());
    EXPECT_EQ(calls(QStringLiteral("open")), 1);
}

// ---- the head start a tap gives (player_preload) ----

enum class HeadStartItem { LibraryVideo, OpenedFile, Stream, Song };

struct HeadStartCase {
    const char* name;
    HeadStartItem item;
    qint64 keptMs; // progress kept for the item; 0: none
    // The expected answer of player_preload::start(); when false, the fake player must have been
    // asked for nothing.
    bool preloaded;
};

class HeadStart : public PlayerScreenTest, public ::testing::WithParamInterface<HeadStartCase> {};

// The page's open takes a head start over only when it asks for the same location and start:
// what the tap loads must be what the page's load then opens.
TEST_P(HeadStart, ThePageOpensWhatTheTapStartedLoading) {
    const HeadStartCase& c = GetParam();
    const PlayItem item = [&] {
        switch (c.item) {
        case HeadStartItem::LibraryVideo:
            return video(QStringLiteral("/videos/my film.mp4"));
        case HeadStartItem::OpenedFile:
            return openedFile(QStringLiteral("/tmp/my films/x #1.mp4"));
        case HeadStartItem::Stream:
            return stream(QStringLiteral("https://example.org/live.m3u8"));
        case HeadStartItem::Song:
            break;
        }
        // The song case leaves the switch and ends here, so the lambda returns an item on every
        // path.
        return song(QStringLiteral("/music/a.mp3"));
    }();
    // Progress is seeded in the store the item belongs to: recents for a library video, the stream
    // store for an opened file, which is keyed by its address.
    if (c.keptMs > 0 && c.item == HeadStartItem::LibraryVideo) {
        runTask(RecentStore::recordOpened(item.id(), QStringLiteral("my film.mp4")));
        runTask(RecentStore::updateProgress(item.id(), c.keptMs, 100000));
    } else if (c.keptMs > 0) {
        runTask(StreamProgressStore::save(item.id(), c.keptMs, 100000));
    }

    EXPECT_EQ(player_preload::start(*handler, item), c.preloaded);
    if (!c.preloaded) {
        EXPECT_TRUE(fake->preloads().isEmpty());
        return;
    }
    ASSERT_EQ(fake->preloads().size(), 1);
    // No kept progress is expected as an absent start, not as a start of 0 ms, in the preload and
    // in the open alike.
    const std::optional<std::chrono::milliseconds> kept =
        c.keptMs > 0 ? std::optional(std::chrono::milliseconds(c.keptMs)) : std::nullopt;
    EXPECT_EQ(fake->preloads().at(0).start, kept);
    // Read before the page opens, so the property was set by the head start itself; otherwise the
    // preloaded file would be opened under other options than the page uses.
    EXPECT_EQ(fake->mpvProperties().value(QStringLiteral("sub-auto")), QStringLiteral("no"));

    open({item});
    ASSERT_EQ(fake->opens().size(), 1);
    // The opened file's name contains a space and a '#', which an address encodes, so the two
    // locations agree only if the preload and the page turn the address into a location in the
    // same way.
    EXPECT_EQ(fake->opens().at(0).location, fake->preloads().at(0).location);
    EXPECT_EQ(fake->opens().at(0).start, kept);
}

const HeadStartCase kHeadStarts[] = {
    {"ALibraryVideoFromTheBeginning", HeadStartItem::LibraryVideo, 0, true},
    {"ALibraryVideoAtItsRecentEntry", HeadStartItem::LibraryVideo, 30000, true},
    {"AnOpenedFileAtItsStreamProgress", HeadStartItem::OpenedFile, 42000, true},
    {"AStreamWaitsForThePageAndItsHeaders", HeadStartItem::Stream, 0, false},
    {"ASongIsLeftToTheMusicPlayer", HeadStartItem::Song, 0, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, HeadStart, ::testing::ValuesIn(kHeadStarts),
                         testing_support::CaseName{});

// ---- supersession ----

TEST_F(PlayerLoadTest, FiftyRapidNextPressesOpenOnlyTheLastItem) {
    // Fifty presses from index 0 end on index 50, hence 51 items.
    QList<PlayItem> items;
    for (int i = 0; i < 51; ++i) {
        items.append(video(QStringLiteral("/videos/%1.mp4").arg(i)));
    }
    PlayerScreenState& state = make(items);
    QSignalSpy stages(&state, &PlayerScreenState::loadStageChanged);
    state.start();
    // The event loop does not turn between the presses, so each one supersedes a load that has not
    // yet reached the player. That is why a single open is expected, and a single recent entry:
    // the superseded loads must not record theirs either.
    for (int i = 0; i < 50; ++i) {
        state.playNext();
    }
    settle();
    // Twelve seconds cover two of the five-second progress writes, so the last item's position
    // must have moved off zero.
    advance(12s);

    EXPECT_EQ(state.currentIndex(), 50);
    EXPECT_EQ(calls(QStringLiteral("open")), 1);
    ASSERT_EQ(fake->state().playlist.entries.size(), 1);
    EXPECT_EQ(fake->state().playlist.entries.first().location, items.last().id());
    EXPECT_EQ(handler->currentMedia()->id, items.last().id());
    const QList<RecentEntry> recents = RecentStore::all();
    ASSERT_EQ(recents.size(), 1);
    EXPECT_EQ(recents.first().assetId, items.last().id());
    EXPECT_GT(recents.first().pos, 0);
}

TEST_F(PlayerLoadTest, NextPressesBetweenFinishedLoadsKeepEachProgressUnderItsOwnItem) {
    // Each item lasts a different time, so a progress written under the wrong key shows as a
    // wrong duration.
    QList<PlayItem> items;
    // Item 7, for example, lasts 607 s, so an entry under its id with any duration but 607000 ms
    // was written for another item.
    for (int i = 0; i < 50; ++i) {
        items.append(video(QStringLiteral("/videos/%1.mp4").arg(i), std::chrono::seconds(600 + i)));
    }
    PlayerScreenState& state = open(items);
    for (int i = 0; i < 49; ++i) {
        // Presses come at every pace: some before the previous load finished, some after it
        // played and wrote progress.
        clock.advance(std::chrono::milliseconds(700 * (i % 9)));
        // The two cycles, 0 to 5600 ms of clock time and 0 to 4 rounds of the loop, shift against
        // each other. Some presses therefore hit a load that has had no turn at all, while the
        // longest pause exceeds the five-second progress interval.
        settle(i % 5);
        state.playNext();
    }
    advance(11s);

    int withProgress = 0;
    for (int i = 0; i < 50; ++i) {
        const std::optional<RecentEntry> entry = RecentStore::progressFor(items.at(i).id());
        // An entry with duration 0 was opened but got no progress, which is normal for an item
        // passed over quickly, so it is not compared.
        if (entry && entry->dur > 0) {
            ++withProgress;
            EXPECT_EQ(entry->dur, (600 + i) * 1000) << "item " << i;
            EXPECT_LT(entry->pos, entry->dur);
        }
    }
    // Without this count the loop above would also pass if no progress had been written at all.
    EXPECT_GT(withProgress, 1);
    EXPECT_EQ(handler->currentMedia()->id, items.last().id());
}

TEST_F(PlayerLoadTest, ASecondLoadWhileTheFirstWaitsForItsFileOpensOnlyTheSecond) {
    std::shared_ptr<TestAsset> held;
    const PlayItem first = video(QStringLiteral("/videos/a.mp4"), 100s, &held);
    // The gate must be in place before open(), since the load asks for the file during the first
    // settle().
    held->gate = PlayerReply<void>();
    const PlayItem second = video(QStringLiteral("/videos/b.mp4"));
    PlayerScreenState& state = open({first, second});
    ASSERT_EQ(state.loadStage(), LoadStage::AssetFile);
    state.playNext();
    settle();
    // The first load is released after the second has opened its file. It resumes last, so if it
    // did not notice that it was superseded, it would open a over b.
    held->gate->succeed();
    settle();
    EXPECT_EQ(calls(QStringLiteral("open")), 1);
    EXPECT_EQ(fake->state().playlist.entries.first().location, second.id());
    EXPECT_EQ(handler->currentMedia()->id, second.id());
}

// Closing while the first load waits at one of its waits: nothing of that load is applied
// afterwards, whether the screen is disposed of or destroyed.
struct WaitCase {
    const char* name;
    // The closing happens when the load announces this stage.
    LoadStage stage;
    // True deletes the state object; false calls dispose() and leaves the object alive, so it can
    // still be examined.
    bool destroy;
};

class PlayerCloseAtWaitTest : public PlayerScreenTest,
                              public ::testing::WithParamInterface<WaitCase> {};

TEST_P(PlayerCloseAtWaitTest, AppliesNothingAfterTheClosing) {
    const WaitCase& c = GetParam();
    std::shared_ptr<TestAsset> asset;
    const PlayItem item = video(QStringLiteral("/videos/a.mp4"), 100s, &asset);
    if (c.stage == LoadStage::AssetFile) {
        // A file that takes its time, as on a slow disk.
        asset->gate = PlayerReply<void>();
    }
    // For the track wait the file has no audio track, so the load really stays in that wait; for
    // the other stages one track is present and the remembered choice could be applied.
    fake->addMedia(item.id(), FakeMedia{.duration = 100s,
                                        .audioTracks = c.stage == LoadStage::TrackWait ? 0 : 1});
    // The remembered track and the sidecar file give the later steps of the load something to
    // apply, which would show in effects() if it happened after the closing.
    runTask(VideoMemoryStore::setAudioTrack(item.id(), QStringLiteral("1")));
    sidecarFiles = {QStringLiteral("/videos/a.srt")};
    PlayerScreenState& state = make({item});

    QStringList effectsAtClose;
    QList<RecentEntry> recentsAtClose;
    int changesAfterClose = 0;
    bool closed = false;
    // Lists the player calls by which a load takes effect. Calls such as "stop" are left out
    // because the closing makes them itself.
    const auto effects = [this] {
        QStringList list;
        for (const QString& call : fake->calls()) {
            if (call == u"open" || call == u"selectAudioTrack" || call == u"selectSubtitleTrack" ||
                call == u"addSubtitle") {
                list.append(call);
            }
        }
        return list;
    };
    // The flag is raised before the closing begins, so a change announced by dispose() itself
    // counts as well. If the state is destroyed, the connection ends with it.
    QObject::connect(&state, &PlayerScreenState::changed, [&] {
        if (closed) {
            ++changesAfterClose;
        }
    });
    // The closing runs inside the load's own signal. In the destroy cases the sender is deleted
    // while it emits, so the load must not touch the state once the signal returns. The first
    // arrival at the stage is the one that counts; later ones are ignored.
    QObject::connect(&state, &PlayerScreenState::loadStageChanged, [&](LoadStage stage) {
        if (stage != c.stage || closed) {
            return;
        }
        closed = true;
        if (c.destroy) {
            screen.reset();
        } else {
            state.dispose();
        }
        // Both snapshots are taken after the closing, so what it writes itself belongs to the
        // baseline and only what the abandoned load adds later makes a difference.
        effectsAtClose = effects();
        recentsAtClose = RecentStore::all();
    });
    state.start();
    settle();
    // Lets the held file request finish, so that the abandoned load has its chance to resume.
    if (asset->gate) {
        asset->gate->succeed();
    }
    // Long enough for the three-second track wait to run out and for two progress ticks, had
    // either been left running.
    advance(12s);

    ASSERT_TRUE(closed) << "the load never reached the wait";
    EXPECT_EQ(effects(), effectsAtClose);
    EXPECT_EQ(RecentStore::all(), recentsAtClose);
    // Whether an entry exists depends on how far the load came, so none and a position of 0 both
    // pass; a progress write does not.
    EXPECT_EQ(recentPosition(item.id()).value_or(0), 0);
    EXPECT_EQ(changesAfterClose, 0);
    // A destroyed state must not be read, so destroy is tested first. The track wait is left out
    // because these checks describe a load that was cut off before it showed its title and started
    // the progress timer.
    if (!c.destroy && c.stage != LoadStage::TrackWait) {
        EXPECT_FALSE(state.progressTimerActive());
        EXPECT_TRUE(state.title().isEmpty());
        EXPECT_TRUE(state.loading());
    }
    // The handler belongs to the fixture and outlives the screen, so it can be asked in the
    // destroy cases too.
    EXPECT_FALSE(handler->onStop().has_value()) << "the closing gave the player back";
}

// Each of the six stages appears twice, once disposed of and once destroyed. A new wait in the
// load needs its own pair here to be covered.
INSTANTIATE_TEST_SUITE_P(
    EachWait, PlayerCloseAtWaitTest,
    ::testing::Values(WaitCase{"DisposedWhileAskingForTheFile", LoadStage::AssetFile, false},
                      WaitCase{"DestroyedWhileAskingForTheFile", LoadStage::AssetFile, true},
                      WaitCase{"DisposedWhileClearingHeaders", LoadStage::Headers, false},
                      WaitCase{"DestroyedWhileClearingHeaders", LoadStage::Headers, true},
                      WaitCase{"DisposedWhileOpening", LoadStage::Open, false},
                      WaitCase{"DestroyedWhileOpening", LoadStage::Open, true},
                      WaitCase{"DisposedWhileRecordingTheRecent", LoadStage::RecordOpened, false},
                      WaitCase{"DestroyedWhileRecordingTheRecent", LoadStage::RecordOpened, true},
                      WaitCase{"DisposedWhileListingSidecars", LoadStage::Sidecars, false},
                      WaitCase{"DestroyedWhileListingSidecars", LoadStage::Sidecars, true},
                      WaitCase{"DisposedWhileWaitingForTracks", LoadStage::TrackWait, false},
                      WaitCase{"DestroyedWhileWaitingForTracks", LoadStage::TrackWait, true}),
    testing_support::CaseName{});

// ---- progress ----

TEST_F(PlayerLoadTest, ProgressIsWrittenEveryFiveSecondsToTheRecents) {
    // At 4.9 s the entry is still the bare one made by the opening, with position 0. At 5.1 s the
    // first write shows about 5000 and at 10.1 s the second about 10000; the tolerance of 200
    // covers the 100 ms clock slices.
    const PlayItem item = video(QStringLiteral("/videos/a.mp4"));
    open({item});
    advance(4900ms);
    EXPECT_EQ(recentPosition(item.id()).value_or(-1), 0);
    advance(200ms);
    EXPECT_NEAR(static_cast<double>(recentPosition(item.id()).value_or(-1)), 5000, 200);
    advance(5s);
    EXPECT_NEAR(static_cast<double>(recentPosition(item.id()).value_or(-1)), 10000, 200);
}

TEST_F(PlayerLoadTest, AnOpenedFilesProgressGoesToTheStreamStoreUnderItsAddress) {
    // The item's id is its address, so the progress is looked up under that and not under the
    // plain path.
    const PlayItem item = openedFile(QStringLiteral("/tmp/x.mp4"));
    open({item});
    advance(5s);
    const std::optional<StreamProgress> saved = StreamProgressStore::progressFor(item.id());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->durationMs, 100000);
    EXPECT_GT(saved->positionMs, 4000);
}

TEST_F(PlayerLoadTest, ASongOfTheLibraryKeepsNoProgress) {
    const PlayItem item = song(QStringLiteral("/music/a.mp3"));
    PlayerScreenState& state = open({item});
    EXPECT_TRUE(state.isAudio());
    // Six seconds go past one progress tick, so both stores being empty means the tick wrote
    // nothing, not that it had yet to come.
    advance(6s);
    EXPECT_TRUE(RecentStore::all().isEmpty());
    EXPECT_FALSE(StreamProgressStore::progressFor(item.id()).has_value());
}

TEST_F(PlayerLoadTest, NothingIsWrittenWhileTheDurationIsZero) {
    // A live stream reports no length; with a duration of 0 a kept position could not be resumed,
    // so the tick at five seconds has to skip it.
    const PlayItem item = stream(QStringLiteral("https://example.org/live"), 0ms);
    open({item});
    advance(6s);
    EXPECT_FALSE(StreamProgressStore::progressFor(item.id()).has_value());
}

TEST_F(PlayerLoadTest, QuittingWithTheScreenOpenWritesTheLastPositionAtOnce) {
    const PlayItem item = video(QStringLiteral("/videos/a.mp4"));
    PlayerScreenState& state = open({item});
    // Three seconds lie before the first progress tick, so the position found below can come only
    // from the quit.
    advance(3s);
    state.onApplicationQuit();
    // No event-loop turn: the position is in the store when the loop ends.
    EXPECT_NEAR(static_cast<double>(recentPosition(item.id()).value_or(-1)), 3000, 200);
    prefs.reopen();
    EXPECT_NEAR(static_cast<double>(recentPosition(item.id()).value_or(-1)), 3000, 200);
}

// The handler and its player are shared by both screens, so the kept position must travel through
// the recents. 30000 of 100000 ms lies well within the resume bounds. The 500 ms slices need 60
// steps instead of 300.
TEST_F(PlayerLoadTest, ClosingAfterThirtySecondsResumesThereNextTime) {
    const PlayItem item = video(QStringLiteral("/videos/a.mp4"));
    PlayerScreenState& state = open({item});
    advance(30s, 500ms);
    EXPECT_TRUE(state.maybePop());
    closeScreen();
    open({item});
    EXPECT_NEAR(static_cast<double>(fake->state().position.count()), 30000, 200);
}

// ---- moving between items ----

struct JumpCase {
    const char* name;
    int index;
};

class PlayerIgnoredJumpTest : public PlayerScreenTest,
                              public ::testing::WithParamInterface<JumpCase> {};

TEST_P(PlayerIgnoredJumpTest, NeitherWritesNorReloads) {
    const PlayItem a = video(QStringLiteral("/videos/a.mp4"));
    PlayerScreenState& state = open({a, video(QStringLiteral("/videos/b.mp4"))});
    // Two seconds are short of the first tick, so the entry still reads 0; a jump that saved the
    // item before checking its index would leave about 2000.
    advance(2s);
    state.jumpTo(GetParam().index);
    settle();
    EXPECT_EQ(calls(QStringLiteral("open")), 1);
    EXPECT_EQ(recentPosition(a.id()).value_or(-1), 0);
    EXPECT_EQ(state.currentIndex(), 0);
}

// The queue has two items, so 2 is the first index past its end.
INSTANTIATE_TEST_SUITE_P(Indices, PlayerIgnoredJumpTest,
                         ::testing::Values(JumpCase{"TheCurrentIndex", 0}, JumpCase{"MinusOne", -1},
                                           JumpCase{"TheQueueLength", 2}),
                         testing_support::CaseName{});

TEST_F(PlayerLoadTest, NextWritesTheProgressOfTheItemItLeaves) {
    const PlayItem a = video(QStringLiteral("/videos/a.mp4"));
    const PlayItem b = video(QStringLiteral("/videos/b.mp4"));
    PlayerScreenState& state = open({a, b});
    // No tick has come after two seconds, so the position of about 2000 is written by the move
    // itself, under the key of the item being left.
    advance(2s);
    state.playNext();
    settle();
    EXPECT_NEAR(static_cast<double>(recentPosition(a.id()).value_or(-1)), 2000, 200);
    EXPECT_EQ(state.currentIndex(), 1);
    EXPECT_FALSE(state.canNext());
    state.playPrevious();
    settle();
    EXPECT_EQ(state.currentIndex(), 0);
}

TEST_F(PlayerLoadTest, TheEndOfAnItemPlaysTheNextOne) {
    const PlayItem a = video(QStringLiteral("/videos/a.mp4"), 3s);
    const PlayItem b = video(QStringLiteral("/videos/b.mp4"), 3s);
    PlayerScreenState& state = open({a, b});
    // The end of a, at 3 s, is saved as its full length. That is past 95 percent of 3000 ms
    // (2850), so a would start from the beginning next time. b then plays to its own end within
    // the second advance, and with nothing after it the count of opens stays at two.
    advance(3500ms);
    EXPECT_EQ(state.currentIndex(), 1);
    EXPECT_EQ(recentPosition(a.id()).value_or(-1), 3000);
    advance(3500ms);
    EXPECT_EQ(state.currentIndex(), 1) << "the last item stays ended";
    EXPECT_EQ(calls(QStringLiteral("open")), 2);
}

TEST_F(PlayerLoadTest, RepeatAllWithOneItemSeeksToTheStartWithoutReloading) {
    // The preference is static and so outlives a test; SetUp() and TearDown() both reset it.
    PlayerPrefs::repeat = PlayRepeat::all;
    const PlayItem a = video(QStringLiteral("/videos/a.mp4"), 3s);
    open({a});
    // The file ends at 3 s and starts over, so about half a second of the second round has played:
    // below the 1 s checked, with the single open showing that it was done by a seek.
    advance(3500ms);
    EXPECT_EQ(calls(QStringLiteral("open")), 1);
    EXPECT_GE(calls(QStringLiteral("seek")), 1);
    EXPECT_TRUE(fake->state().playing);
    EXPECT_LT(fake->state().position, 1s);
}

TEST_F(PlayerLoadTest, RepeatAllWithMoreItemsGoesBackToTheFirst) {
    PlayerPrefs::repeat = PlayRepeat::all;
    // Starts at index 1, the last item, so its end has to wrap round to index 0.
    PlayerScreenState& state = open(
        {video(QStringLiteral("/videos/a.mp4"), 3s), video(QStringLiteral("/videos/b.mp4"), 3s)},
        1);
    advance(3500ms);
    EXPECT_EQ(state.currentIndex(), 0);
}

TEST_F(PlayerLoadTest, RepeatOneLoopsTheFileInThePlayer) {
    PlayerPrefs::repeat = PlayRepeat::one;
    open({video(QStringLiteral("/videos/a.mp4"))});
    EXPECT_EQ(fake->state().loop, LoopMode::File);
}

TEST_F(PlayerLoadTest, ARateChangeOutsideAHoldBecomesTheSpeedSetting) {
    open({video(QStringLiteral("/videos/a.mp4"))});
    // The rate is changed on the player directly, not through the screen, which has to pick it up
    // from the player's state.
    runTask(fake->setRate(1.5));
    settle();
    EXPECT_EQ(PlayerPrefs::speed, 1.5);
}

// ---- shuffle ----

TEST_F(PlayerLoadTest, ShuffleOffWithTheSameVideoTwiceKeepsTheCopyThatPlays) {
    const PlayItem a = video(QStringLiteral("/videos/a.mp4"));
    const PlayItem b = video(QStringLiteral("/videos/b.mp4"));
    const PlayItem c = video(QStringLiteral("/videos/c.mp4"));
    const PlayItem d = video(QStringLiteral("/videos/d.mp4"));
    // a plays at index 3, its second place in the list.
    PlayerScreenState& state = open({a, b, c, a, d}, 3);
    state.applyShuffle(true);
    EXPECT_TRUE(state.isShuffled());
    EXPECT_EQ(state.currentIndex(), 3);
    state.applyShuffle(false);
    EXPECT_FALSE(state.isShuffled());
    EXPECT_EQ(state.currentIndex(), 3);
    EXPECT_EQ(calls(QStringLiteral("open")), 1) << "nothing is reloaded";
    state.playNext();
    settle();
    EXPECT_EQ(state.currentItem().id(), d.id());
}

TEST_F(PlayerLoadTest, ShuffleOnKeepsWhatCameBeforeAndMixesWhatComesAfter) {
    QList<PlayItem> items;
    for (int i = 0; i < 30; ++i) {
        items.append(stream(QStringLiteral("https://example.org/%1").arg(i)));
    }
    // Items 0 to 9 must keep their places, and the 20 after them are collected in a set: a size of
    // 20 means none is lost or doubled. Their order is not checked, since a shuffle may happen to
    // leave it as it was.
    PlayerScreenState& state = open(items, 9);
    state.applyShuffle(true);
    const QList<PlayItem> queue = state.queue();
    ASSERT_EQ(queue.size(), 30);
    std::set<QString> rest;
    for (int i = 0; i < 30; ++i) {
        if (i <= 9) {
            EXPECT_EQ(queue.at(i).id(), items.at(i).id());
        } else {
            rest.insert(queue.at(i).id());
        }
    }
    EXPECT_EQ(rest.size(), 20u) << "every later item once";
    EXPECT_EQ(state.currentIndex(), 9);
}

TEST_F(PlayerLoadTest, ShuffleOnAtTheLastItemLeavesTheQueueAsItWas) {
    const QList<PlayItem> items{stream(QStringLiteral("https://e.example/1")),
                                stream(QStringLiteral("https://e.example/2"))};
    // Nothing follows the last item, so there is nothing to mix and both entries stay where they
    // are.
    PlayerScreenState& state = open(items, 1);
    state.applyShuffle(true);
    EXPECT_EQ(state.queue().at(0).id(), items.at(0).id());
    EXPECT_EQ(state.queue().at(1).id(), items.at(1).id());
}

TEST_F(PlayerLoadTest, OpeningShuffledShufflesOnlyAfterTheStartItem) {
    QList<PlayItem> items;
    for (int i = 0; i < 5; ++i) {
        items.append(stream(QStringLiteral("https://example.org/%1").arg(i)));
    }
    // Given before the opening, shuffle still keeps the start item at its place and the ones
    // before it in order, just as when it is turned on later.
    PlayerScreenState& state = open(items, 2, true);
    EXPECT_TRUE(state.isShuffled());
    EXPECT_EQ(state.currentItem().id(), items.at(2).id());
    EXPECT_EQ(state.queue().at(0).id(), items.at(0).id());
}

// ---- the shared player ----

TEST_F(PlayerLoadTest, ClosingAsTheOwnerResetsThePlayerAndReleasesTheHandler) {
    const PlayItem a = video(QStringLiteral("/videos/a.mp4"));
    PlayerScreenState& state = open({a});
    // Moves the volume off its default, so that finding 100 after the closing shows a reset.
    runTask(fake->setVolume(150));
    advance(2s);
    state.dispose();
    settle();
    EXPECT_EQ(fake->state().volume, 100);
    EXPECT_EQ(fake->state().loop, LoopMode::None);
    EXPECT_EQ(fake->mpvProperties().value(QStringLiteral("af")), QString());
    EXPECT_EQ(fake->mpvProperties().value(QStringLiteral("audio-delay")), QStringLiteral("0"));
    EXPECT_EQ(fake->mpvProperties().value(QStringLiteral("brightness")), QStringLiteral("0"));
    EXPECT_TRUE(handler->released());
    EXPECT_FALSE(handler->onStop().has_value());
    // Leaving fullscreen is requested on closing even though this screen was not in it.
    EXPECT_EQ(fullscreenRequests, QList<bool>{false});
    EXPECT_NEAR(static_cast<double>(recentPosition(a.id()).value_or(-1)), 2000, 200);
}

// The back guard closes the screen while its page is still drawn: the stop reaches the player
// then, before the page and its video item go.
TEST_F(PlayerLoadTest, ClosingThroughTheBackGuardStopsThePlayerBeforeThePageGoes) {
    const PlayItem a = video(QStringLiteral("/videos/a.mp4"));
    PlayerScreenState& state = open({a});
    advance(2s);
    QSignalSpy pops(&state, &PlayerScreenState::popRequested);
    // Loading may have stopped the player already, so the count is compared with its value just
    // before the closing.
    const int stopsBefore = calls(QStringLiteral("stop"));
    // No event loop turn lies between this call and the stop count, so the stop must be sent from
    // within maybePop(). A stop that was merely queued would fail here.
    ASSERT_TRUE(state.maybePop());
    EXPECT_EQ(pops.count(), 1);
    EXPECT_EQ(calls(QStringLiteral("stop")), stopsBefore + 1) << "sent before the page is gone";
    EXPECT_FALSE(state.maybePop()) << "a closed screen asks for no second close";
    settle();
    EXPECT_TRUE(handler->released());
    EXPECT_NEAR(static_cast<double>(recentPosition(a.id()).value_or(-1)), 2000, 200);
    closeScreen();
    EXPECT_EQ(calls(QStringLiteral("stop")), stopsBefore + 1)
        << "the page's end stops nothing more";
}

TEST_F(PlayerLoadTest, ClosingAfterAnotherOwnerTookThePlayerLeavesItAsThatOwnerSetIt) {
    PlayerScreenState& state = open({video(QStringLiteral("/videos/a.mp4"))});
    // Another owner takes over the stop routine, as a music player would. The screen no longer
    // holds it, so its closing must neither reset the player nor release the handler.
    const quint64 music = PlaybackAudioHandler::newStopOwner();
    handler->setOnStop(music, [] {});
    runTask(fake->setVolume(140));
    runTask(fake->setRate(1.25));
    runTask(fake->setLoop(LoopMode::File));
    // Counted after the test's own setVolume, so a further call could come only from the closing.
    const int volumeCalls = calls(QStringLiteral("setVolume"));
    state.dispose();
    settle();
    EXPECT_EQ(calls(QStringLiteral("setVolume")), volumeCalls);
    EXPECT_EQ(fake->state().volume, 140);
    EXPECT_EQ(fake->state().loop, LoopMode::File);
    EXPECT_EQ(fake->state().rate, 1.25);
    EXPECT_TRUE(handler->holdsStop(music));
    EXPECT_FALSE(handler->released());
}

// A file opened from outside while a video plays opens a second screen on the shared player,
// while the first one's page is still on its way out with its timers running.
TEST_F(PlayerLoadTest, AScreenThatLostThePlayerWritesNoProgressAndDoesNotTakeItBack) {
    // A second item is queued so that the old screen would have somewhere to go if it took b's end
    // for its own.
    const PlayItem a = video(QStringLiteral("/videos/a.mp4"), 100s);
    const PlayItem afterA = video(QStringLiteral("/videos/after-a.mp4"), 100s);
    PlayerScreenState& old = open({a, afterA});
    // Past the first tick, so a has an entry with its true duration to compare with later.
    advance(6s);
    ASSERT_EQ(RecentStore::progressFor(a.id())->dur, 100000);
    const qint64 keptOfA = RecentStore::progressFor(a.id())->pos;

    const PlayItem b = video(QStringLiteral("/videos/b.mp4"), 9s);
    // A local object and not the fixture's screen: the old one stays alive beside it, with its
    // timers, on the same handler and the same fake clock.
    PlayerScreenState newer(*handler, services());
    newer.setItems({b});
    newer.start();
    settle();
    ASSERT_TRUE(handler->holdsStop(newer.stopOwner()));
    // The old screen's progress ticks come and b plays to its end.
    advance(12s, 500ms);

    // In those 12 s the old screen's timer fires at least twice and b, 9 s long, ends. a's entry
    // must be unchanged, and the two opens are a and b, so the second item of the old queue was
    // not started.
    const std::optional<RecentEntry> entryOfA = RecentStore::progressFor(a.id());
    EXPECT_EQ(entryOfA->dur, 100000) << "b's duration written under a's key";
    EXPECT_EQ(entryOfA->pos, keptOfA);
    EXPECT_EQ(RecentStore::progressFor(b.id())->dur, 9000);
    EXPECT_EQ(old.currentIndex(), 0) << "b's end moved the old screen on";
    EXPECT_EQ(calls(QStringLiteral("open")), 2);
    EXPECT_EQ(handler->currentMedia()->id, b.id());
}

TEST_F(PlayerLoadTest, TheStopRoutineWritesSupersedesAndAsksToPopEverything) {
    std::shared_ptr<TestAsset> held;
    const PlayItem a = video(QStringLiteral("/videos/a.mp4"));
    const PlayItem b = video(QStringLiteral("/videos/b.mp4"), 100s, &held);
    // Holding b's file keeps its load waiting, so that the stop arrives in the middle of a move
    // from a to b.
    held->gate = PlayerReply<void>();
    PlayerScreenState& state = open({a, b});
    advance(2s);
    QSignalSpy popAll(&state, &PlayerScreenState::popAllRequested);
    state.playNext();
    settle();
    ASSERT_EQ(state.loadStage(), LoadStage::AssetFile);
    // The routine is called through the handler, as a stop from outside the screen would be.
    // Releasing the file afterwards lets the waiting load resume, and it must find itself
    // superseded and not open b.
    handler->onStop()->routine();
    held->gate->succeed();
    settle();
    EXPECT_EQ(popAll.count(), 1);
    EXPECT_EQ(calls(QStringLiteral("open")), 1) << "the waiting load is superseded";
    EXPECT_NEAR(static_cast<double>(recentPosition(a.id()).value_or(-1)), 2000, 200);
}

TEST_F(PlayerLoadTest, ABackPressWhileFullscreenLeavesFullscreenInsteadOfClosing) {
    PlayerScreenState& state = open({video(QStringLiteral("/videos/a.mp4"))});
    QSignalSpy pops(&state, &PlayerScreenState::popRequested);
    runTask(state.setFullscreen(true));
    EXPECT_FALSE(state.maybePop());
    // Leaving fullscreen runs as a task, so the loop has to turn before its result is checked and
    // the next back press can close the screen.
    settle();
    EXPECT_FALSE(state.fullscreen());
    EXPECT_EQ(fullscreenRequests, (QList<bool>{true, false}));
    EXPECT_TRUE(state.maybePop());
    EXPECT_EQ(pops.count(), 1);
}

TEST_F(PlayerLoadTest, WhileLockedTheBackPressOnlyShowsTheUnlockButton) {
    PlayerScreenState& state = open({video(QStringLiteral("/videos/a.mp4"))});
    state.lock();
    // The unlock button hides by itself after three seconds; waiting past that lets the check
    // below show that the back press brought it back.
    advance(3100ms);
    EXPECT_FALSE(state.unlockVisible());
    EXPECT_FALSE(state.maybePop());
    EXPECT_TRUE(state.unlockVisible());
    EXPECT_TRUE(state.locked());
    state.showControlsBriefly();
    EXPECT_FALSE(state.controlsShown()) << "keys act, but the controls stay hidden";
}

TEST_F(PlayerLoadTest, TheControlsHideThreeSecondsAfterTheLastShowUnlessHeld) {
    PlayerScreenState& state = open({video(QStringLiteral("/videos/a.mp4"))});
    // Paused, so the hiding is shown not to depend on playback.
    runTask(fake->pause());
    advance(2900ms);
    EXPECT_TRUE(state.controlsVisible());
    advance(200ms);
    EXPECT_FALSE(state.controlsVisible());
    EXPECT_FALSE(state.cursorVisible());
    state.showControlsBriefly();
    // A pressed pointer holds the controls: five seconds pass without hiding them. Releasing it
    // starts the three seconds anew, so they are gone 3.1 s later.
    state.controlsPointerDown();
    advance(5s);
    EXPECT_TRUE(state.controlsVisible());
    state.controlsPointerUp();
    advance(3100ms);
    EXPECT_FALSE(state.controlsVisible());
}

TEST_F(PlayerLoadTest, TheOpeningPictureShowsOnlyForTheFirstItem) {
    PlayerScreenState& state =
        make({video(QStringLiteral("/videos/a.mp4")), video(QStringLiteral("/videos/b.mp4"))});
    // The tag has to be set before start(), which is why the screen comes from make() and not from
    // open().
    state.setHeroTag(QStringLiteral("tile-a"));
    state.start();
    EXPECT_TRUE(state.heroPresent());
    settle();
    state.playNext();
    // Checked without a turn of the loop: the picture goes with the press itself, not when the
    // next item has loaded.
    EXPECT_FALSE(state.heroPresent());
    EXPECT_TRUE(state.loading());
}

// The application's own services: the opening picture is the thumbnail the library's tiles put
// in the cache.
TEST_F(PlayerLoadTest, OnTheApplicationsServicesTheOpeningPictureIsTheCachedThumbnail) {
    struct Source final : ThumbnailSource {
        QCoro::Task<std::optional<QByteArray>> thumbnail(MediaAssetPtr) override {
            co_return QByteArray("tile picture");
        }
    } source;
    // Empties the cache first, so a picture left by an earlier test cannot be the one found.
    ThumbnailCache::resetForTesting();
    ThumbnailCache::setSource(&source);
    // Declared after the source, so it is destroyed before it and the cache lets go of the pointer
    // while the source still exists. As a destructor it also runs when the ASSERT below ends the
    // test early.
    struct Restore {
        ~Restore() {
            ThumbnailCache::setSource(nullptr);
            ThumbnailCache::resetForTesting();
        }
    } restore;
    const PlayItem item = video(QStringLiteral("/videos/a.mp4"));
    // Loading the thumbnail once, as a tile does, is what puts it in the cache; the screen is then
    // given the same item.
    ASSERT_EQ(runTask(ThumbnailCache::load(item.asset())), QByteArray("tile picture"));

    // Built by hand because make() would install the fixture's services, whose opening picture is
    // the fixed "hero".
    screen = std::make_unique<PlayerScreenState>(*handler, PlayerScreenServices::defaults());
    screen->setItems({item});
    screen->setHeroTag(QStringLiteral("all:/videos/a.mp4"));
    screen->start();
    // Read straight after start(), with no turn of the loop, so the cached picture has to be
    // available at once.
    EXPECT_TRUE(screen->heroPresent());
    EXPECT_EQ(screen->heroPicture(), QByteArray("tile picture"));
    // Closes the screen while the source and cache are still set up; TearDown() would do so after
    // they have been taken down.
    closeScreen();
}

} // namespace
} // namespace player_test
