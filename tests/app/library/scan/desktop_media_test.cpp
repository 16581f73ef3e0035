/*
 * Drives DesktopMedia, whose calls are static, against a fake desktop host that answers its
 * channel calls and records them. Tests set the host's answers or hold its replies, run the
 * returned tasks to their end, and then compare the results with what the host was asked. A scan
 * takes its folders from the stored list or from the host's known folders, walks them, has the
 * host probe the files, and fills the path index and the probe cache. A finished scan is reused
 * for a short time by a clock the tests move by hand, so counting walks shows whether a result was
 * shared. Most tests call init() first, since channel calls made before it give empty answers.
 */
#include "tests/app/library/desktop_media_fixture.h"
#include "tests/app/library/file_tree.h"

#include "app/library/opened/opened_files.h"
#include "app/stores/preference_write_error.h"
#include "engine/desktop_channel_names.h"

#include "support/case_name.h"

#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

using media_test::DesktopMediaTest;
using media_test::makeFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using testing_support::FakeDesktopHost;
using testing_support::probeMap;
using testing_support::runTask;
using testing_support::waitUntil;

namespace names = engine::desktop_channel;

namespace {

// Test cases print as their name (in test listings and failure messages).
template <typename Case>
requires requires(const Case& c) {
    // The constraint keeps this template to types with a name member; other types keep
    // GoogleTest's own printing.
    c.name;
}
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// ---- start-up and forwarded files ----------------------------------------------------------

TEST_F(DesktopMediaTest, InitKeepsOnlyPathsAsLaunchFilesMadeAbsolute) {
    // Arguments starting with "--", the bare "--" and the empty one are dropped. The others are
    // made absolute against the current directory and cleaned, so "/x/../c.mp3" becomes "/c.mp3".
    init({QStringLiteral("--enable-something"), QString(), QStringLiteral("/films/a.mp4"),
          QStringLiteral("--"), QStringLiteral("relative/b.mkv"), QStringLiteral("/x/../c.mp3")});
    EXPECT_THAT(DesktopMedia::takeLaunchFiles(),
                ElementsAre(QStringLiteral("/films/a.mp4"),
                            QDir::current().absoluteFilePath(QStringLiteral("relative/b.mkv")),
                            QStringLiteral("/c.mp3")));
    // Taking the launch files also empties the list, so they cannot be opened a second time.
    EXPECT_THAT(DesktopMedia::takeLaunchFiles(), IsEmpty());
}

TEST_F(DesktopMediaTest, UnderUiTestNothingIsKeptAndNoHandlerIsInstalled) {
    // Set before init(), because init() is where launch files are kept and the handler is
    // installed.
    DesktopMedia::setActiveForTesting(false);
    init({QStringLiteral("/films/a.mp4")});
    EXPECT_THAT(DesktopMedia::takeLaunchFiles(), IsEmpty());
    host_->forwardFiles({QStringLiteral("/films/b.mp4")});
    // Nothing on the application's side takes the forward.
    QCoreApplication::processEvents();
    // With no event to wait for, the loop is turned by hand to give a forward the chance to land
    // before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(DesktopMedia::opened().pendingCount(), 0);
}

TEST_F(DesktopMediaTest, TheUiTestVariableSelectsThePhoneRoad) {
    // Dropping the forced value makes active() read the environment. Both readings are stored and
    // UI_TEST is unset before the checks, and the reset in between lets the second reading start
    // afresh.
    DesktopMedia::setActiveForTesting(std::nullopt);
    qputenv("UI_TEST", "1");
    const bool underTest = DesktopMedia::active();
    DesktopMedia::resetForTesting();
    qunsetenv("UI_TEST");
    const bool normally = DesktopMedia::active();
    EXPECT_FALSE(underTest);
    EXPECT_TRUE(normally);
}

TEST_F(DesktopMediaTest, ForwardsThatArriveBeforeAnyoneListensAreDeliveredOnceInOrder) {
    init();
    host_->forwardFiles({QStringLiteral("/a.mp4")});
    host_->forwardFiles({QStringLiteral("/b.mp4"), QStringLiteral("/c.mp4")});
    // pendingCount counts forwards, not files: three paths came in two forwards, so it reads 2.
    ASSERT_TRUE(waitUntil([] { return DesktopMedia::opened().pendingCount() == 2; }));

    QList<QStringList> first;
    // Connecting the first listener sets the held forwards going. Each arrives as its own signal
    // with its own list, in the order it came.
    QObject::connect(&DesktopMedia::opened(), &OpenedFiles::filesOpened,
                     [&first](const QStringList& paths) { first.append(paths); });
    ASSERT_TRUE(waitUntil([&first] { return first.size() == 2; }));
    EXPECT_THAT(first,
                ElementsAre(QStringList{QStringLiteral("/a.mp4")},
                            QStringList{QStringLiteral("/b.mp4"), QStringLiteral("/c.mp4")}));

    // A later listener gets none of the forwards already handed out. The new one reaches both
    // listeners, which makes three for the first and one for the second.
    QSignalSpy second(&DesktopMedia::opened(), &OpenedFiles::filesOpened);
    host_->forwardFiles({QStringLiteral("/d.mp4")});
    ASSERT_TRUE(waitUntil([&second] { return second.size() == 1; }));
    EXPECT_EQ(first.size(), 3);
    EXPECT_EQ(second[0][0].toStringList(), QStringList{QStringLiteral("/d.mp4")});
}

TEST_F(DesktopMediaTest, OnlyOpenFilesWithAListIsTakenAndItsTextsKept) {
    init();
    QList<QStringList> lists;
    QObject::connect(&DesktopMedia::opened(), &OpenedFiles::filesOpened,
                     [&lists](const QStringList& paths) { lists.append(paths); });
    // Neither of the first two calls may have an effect: one has the right name but a bare string,
    // the other has a list but an unknown name. The good call goes last, so a signal caused by an
    // earlier one would show up as an extra list.
    host_->sendCall(names::kOpenFiles, QStringLiteral("/not/a/list.mp4"));
    host_->sendCall(QStringLiteral("somethingElse"), engine::EncodableList{});
    engine::EncodableList mixed;
    mixed.emplace_back(QStringLiteral("/a.mp4"));
    // An entry that is not text is left out without spoiling the rest of its list.
    mixed.emplace_back(engine::EncodableValue::integer(5));
    mixed.emplace_back(QStringLiteral("/b.mp4"));
    host_->sendCall(names::kOpenFiles, mixed);
    ASSERT_TRUE(waitUntil([&lists] { return !lists.isEmpty(); }));
    EXPECT_THAT(lists,
                ElementsAre(QStringList{QStringLiteral("/a.mp4"), QStringLiteral("/b.mp4")}));
}

// ---- folders -------------------------------------------------------------------------------

engine::EncodableValue knownFoldersAnswer() {
    engine::EncodableMap map;
    map.insert(QStringLiteral("videos"), QStringLiteral("/home/u/Videos"));
    map.insert(QStringLiteral("music"), QStringLiteral("/home/u/Music"));
    map.insert(QStringLiteral("downloads"), QStringLiteral("/home/u/Downloads"));
    map.insert(QStringLiteral("pictures"), QStringLiteral("/home/u/Pictures"));
    return map;
}

// The flag chooses the list: false for video, true for audio. One host answer serves both, so the
// second call must not ask again.
TEST_F(DesktopMediaTest, WithoutStoredListsTheKnownFoldersAreUsedAndAskedOnce) {
    init();
    host_->knownFoldersAnswer = knownFoldersAnswer();
    EXPECT_THAT(runTask(DesktopMedia::folders(false)),
                ElementsAre(QStringLiteral("/home/u/Videos"), QStringLiteral("/home/u/Downloads")));
    EXPECT_THAT(runTask(DesktopMedia::folders(true)), ElementsAre(QStringLiteral("/home/u/Music")));
    EXPECT_EQ(host_->knownFoldersCalls, 1);
}

// A null value is an answer and not a failure: it means no folders at all and does not lead to the
// home folder. It is also kept, so three uses of it would still cost one question; here two uses
// cost one.
TEST_F(DesktopMediaTest, ANullKnownFoldersAnswerMeansNoFolders) {
    init();
    host_->knownFoldersAnswer = engine::EncodableValue();
    EXPECT_THAT(runTask(DesktopMedia::knownFolders()), IsEmpty());
    EXPECT_THAT(runTask(DesktopMedia::folders(false)), IsEmpty());
    EXPECT_EQ(host_->knownFoldersCalls, 1);
}

// Here the host is given no known-folders answer, which makes the call fail. The fallback builds
// three paths under HOME and has no entry for "pictures".
TEST_F(DesktopMediaTest, AFailedKnownFoldersCallFallsBackToTheHomeFolder) {
    init();
    const QByteArray home = qgetenv("HOME");
    // HOME belongs to the whole process, so it is changed just around the call and put back before
    // the checks.
    qputenv("HOME", "/home/someone");
    const auto folders = runTask(DesktopMedia::knownFolders());
    qputenv("HOME", home);
    EXPECT_EQ(folders.value(QStringLiteral("videos")), QStringLiteral("/home/someone/Videos"));
    EXPECT_EQ(folders.value(QStringLiteral("music")), QStringLiteral("/home/someone/Music"));
    EXPECT_EQ(folders.value(QStringLiteral("downloads")),
              QStringLiteral("/home/someone/Downloads"));
    EXPECT_FALSE(folders.contains(QStringLiteral("pictures")));
}

// An empty stored list is a choice of its own, unlike having no stored list. Falling back to the
// known folders here would bring back folders the user had removed.
TEST_F(DesktopMediaTest, AStoredEmptyListGivesNoVideosAndNeverAsksForKnownFolders) {
    init();
    host_->knownFoldersAnswer = knownFoldersAnswer();
    useVideoFolders({});
    EXPECT_THAT(runTask(DesktopMedia::videos()), IsEmpty());
    EXPECT_EQ(host_->knownFoldersCalls, 0);
}

// The downloads folder lies inside the videos folder, so shared.mp4 can be reached by two ways and
// must still be listed once.
TEST_F(DesktopMediaTest, VideosScanTheKnownVideosFolderThenDownloadsListingAFileOnce) {
    init();
    engine::EncodableMap known;
    known.insert(QStringLiteral("videos"), at(QStringLiteral("V")));
    known.insert(QStringLiteral("downloads"), at(QStringLiteral("V/D")));
    host_->knownFoldersAnswer = known;
    const QString shared = makeFile(at(QStringLiteral("V/D/shared.mp4")));
    const QString top = makeFile(at(QStringLiteral("V/top.mp4")));
    EXPECT_THAT(idsOf(runTask(DesktopMedia::videos())), UnorderedElementsAre(shared, top));
}

TEST_F(DesktopMediaTest, SetFoldersStoresTheListAndForgetsBothScans) {
    init();
    const QString first = makeFile(at(QStringLiteral("one/a.mp4")));
    const QString second = makeFile(at(QStringLiteral("two/b.mp4")));
    useVideoFolders({at(QStringLiteral("one"))});
    EXPECT_THAT(idsOf(runTask(DesktopMedia::videos())), ElementsAre(first));
    // The clock is not moved between the two scans, so the first would still be fresh enough to
    // share. Getting the new folder's file shows that setFolders dropped it.
    runTask(DesktopMedia::setFolders({at(QStringLiteral("two"))}, false));
    EXPECT_THAT(runTask(DesktopMedia::folders(false)), ElementsAre(at(QStringLiteral("two"))));
    EXPECT_THAT(idsOf(runTask(DesktopMedia::videos())), ElementsAre(second));
}

// A string under the list's key counts as a stored value that cannot be used. It gives no folders
// and does not fall back to the known ones, as the host's untouched call count shows.
TEST_F(DesktopMediaTest, AStoredFolderListOfAnotherTypeScansNothingAndIsKeptAsideWhenReplaced) {
    init();
    host_->knownFoldersAnswer = knownFoldersAnswer();
    ASSERT_TRUE(prefs_->setString(DesktopMediaKeys::kVideoFolders, QStringLiteral("/old/videos")));
    EXPECT_THAT(runTask(DesktopMedia::folders(false)), IsEmpty());
    EXPECT_THAT(runTask(DesktopMedia::videos()), IsEmpty());
    EXPECT_EQ(host_->knownFoldersCalls, 0);

    // Replacing the unreadable value first copies it to the same key with ".damaged" added, so the
    // old setting is not lost.
    runTask(DesktopMedia::setFolders({at(QStringLiteral("one"))}, false));
    EXPECT_THAT(runTask(DesktopMedia::folders(false)), ElementsAre(at(QStringLiteral("one"))));
    EXPECT_EQ(prefs_->getString(DesktopMediaKeys::kVideoFolders + QStringLiteral(".damaged")),
              QStringLiteral("/old/videos"));
}

// ---- scan reuse ----------------------------------------------------------------------------

class DesktopMediaScanTest : public DesktopMediaTest {
protected:
    void SetUp() override {
        DesktopMediaTest::SetUp();
        DesktopMedia::setWalkObserverForTesting([this](const QString& directory) {
            // The observer hears of each folder walked. Counting V alone leaves subfolders out, so
            // walks_ equals the number of scans.
            if (directory == at(QStringLiteral("V"))) {
                walks_.fetch_add(1);
            }
        });
        init();
        useVideoFolders({at(QStringLiteral("V"))});
        clip_ = makeFile(at(QStringLiteral("V/clip.mp4")));
        // The host reports milliseconds and an asset holds whole seconds, rounded: 1500 becomes 2.
        host_->probeTable.insert(clip_, probeMap({{QStringLiteral("duration"), 1500}}));
    }

    // Atomic, so the count holds even when the observer is called away from the test's own thread.
    std::atomic<int> walks_{0};
    QString clip_;
};

// The window runs from the end of the scan. After 1000 ms the result is shared; a further 5000 ms
// puts the clock 6000 ms past the end, and the folder is walked again.
TEST_F(DesktopMediaScanTest, CallsWithinFiveSecondsOfTheEndShareOneScan) {
    const auto first = runTask(DesktopMedia::videos());
    advance(1000);
    const auto second = runTask(DesktopMedia::videos());
    EXPECT_EQ(walks_.load(), 1);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0], second[0]); // the same asset object
    advance(5000);
    runTask(DesktopMedia::videos());
    EXPECT_EQ(walks_.load(), 2);
}

// The time window starts when a scan ends, so a running scan has no age: callers a minute later
// still join it. videoSizes joins the same scan too, which is why one walk and one probe serve
// three tasks.
TEST_F(DesktopMediaScanTest, AScanStillRunningIsSharedHoweverLongItTakes) {
    host_->probeMode = FakeDesktopHost::ProbeMode::Hold;
    auto first = DesktopMedia::videos();
    // Waiting for the held reply makes sure the scan has got as far as probing before the clock
    // jumps.
    ASSERT_TRUE(waitUntil([this] { return host_->heldReplies.size() == 1; }));
    advance(60000);
    auto second = DesktopMedia::videos();
    auto sizes = DesktopMedia::videoSizes();

    engine::EncodableList answer;
    // The reply carries one map for each probed file, here just the clip.
    answer.push_back(probeMap({{QStringLiteral("duration"), 1500}}));
    host_->heldReplies[0].success(answer);
    const auto a = runTask(std::move(first));
    const auto b = runTask(std::move(second));
    const auto c = runTask(std::move(sizes));
    EXPECT_EQ(walks_.load(), 1);
    EXPECT_EQ(host_->probeCalls.size(), 1);
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[0]->durationSeconds, 2);
    EXPECT_EQ(c.value(clip_), QFileInfo(clip_).size());
}

// A lost reply leaves the file in the answer with duration 0. That zero must stay out of the probe
// cache, or later scans would take it for the file's real length.
TEST_F(DesktopMediaScanTest, ALostProbeReplyNeitherHangsTheScanNorIsCached) {
    host_->probeMode = FakeDesktopHost::ProbeMode::Drop;
    const auto lost = runTask(DesktopMedia::videos());
    ASSERT_EQ(lost.size(), 1);
    EXPECT_EQ(lost[0]->durationSeconds, 0);
    EXPECT_FALSE(DesktopMedia::probeCache()->entries().contains(clip_));

    host_->probeMode = FakeDesktopHost::ProbeMode::Answer;
    // 6000 ms is past the reuse window; without this step the scan with the missing duration would
    // be handed out again. The second probe call shows that the file was asked about anew.
    advance(6000);
    const auto found = runTask(DesktopMedia::videos());
    EXPECT_EQ(host_->probeCalls.size(), 2);
    EXPECT_EQ(found[0]->durationSeconds, 2);
}

TEST_F(DesktopMediaScanTest, AProbeReplyThatNeverComesTimesOut) {
    // A short limit keeps the test quick. The host holds its reply, so the limit alone can end the
    // wait.
    DesktopMedia::setProbeTimeLimitForTesting(std::chrono::milliseconds(100));
    host_->probeMode = FakeDesktopHost::ProbeMode::Hold;
    const auto assets = runTask(DesktopMedia::videos());
    ASSERT_EQ(assets.size(), 1);
    EXPECT_EQ(assets[0]->durationSeconds, 0);
    EXPECT_FALSE(DesktopMedia::probeCache()->entries().contains(clip_));
    // A late answer changes nothing.
    engine::EncodableList answer;
    answer.push_back(probeMap({{QStringLiteral("duration"), 1500}}));
    // The scan has already given up on this reply, so its duration must not slip into the cache
    // afterwards.
    host_->heldReplies[0].success(answer);
    QCoreApplication::processEvents();
    EXPECT_FALSE(DesktopMedia::probeCache()->entries().contains(clip_));
}

// Looking up an asset cleans the path as text and then compares it letter by letter.
// "V/./x/../clip.mp4" finds the clip though no folder x exists, while "CLIP.mp4" finds nothing
// beside "Clip.mp4" and "clip.mp4".
TEST_F(DesktopMediaScanTest, ScansFillThePathIndexWithExactPaths) {
    const QString upper = makeFile(at(QStringLiteral("V/Clip.mp4")));
    runTask(DesktopMedia::videos());
    ASSERT_NE(DesktopMedia::indexedAsset(clip_), nullptr);
    EXPECT_EQ(DesktopMedia::indexedAsset(clip_)->id, clip_);
    EXPECT_EQ(DesktopMedia::indexedAsset(upper)->id, upper);
    EXPECT_EQ(DesktopMedia::indexedAsset(at(QStringLiteral("V/./x/../clip.mp4")))->id, clip_);
    EXPECT_EQ(DesktopMedia::indexedAsset(at(QStringLiteral("V/CLIP.mp4"))), nullptr);
}

// A recycled file leaves the index at once, before another scan. The clock stands still, so the
// second walk comes from recycle dropping the finished scan and not from its age.
TEST_F(DesktopMediaScanTest, RecycleDropsWhatIsGoneFromTheIndexAndScansAgain) {
    runTask(DesktopMedia::videos());
    EXPECT_THAT(runTask(DesktopMedia::recycle({clip_})), ElementsAre(clip_));
    EXPECT_EQ(DesktopMedia::indexedAsset(clip_), nullptr);
    EXPECT_FALSE(QFile::exists(clip_));
    EXPECT_THAT(runTask(DesktopMedia::videos()), IsEmpty());
    EXPECT_EQ(walks_.load(), 2);
}

TEST_F(DesktopMediaScanTest, AFolderListTheStoreRefusesFailsAndKeepsTheScans) {
    const auto before = runTask(DesktopMedia::videos());
    // The injector makes the store refuse each write, and setFolders passes that on as an
    // exception. The new list must not take effect in memory either.
    prefs_->setFailureInjector([](const std::vector<PreferenceWrite>&) { return true; });
    EXPECT_THROW(runTask(DesktopMedia::setFolders({at(QStringLiteral("elsewhere"))}, false)),
                 PreferenceWriteError);
    prefs_->setFailureInjector({});
    EXPECT_THAT(runTask(DesktopMedia::folders(false)), ElementsAre(at(QStringLiteral("V"))));
    const auto after = runTask(DesktopMedia::videos());
    // Still one walk, and the same asset object as before: the scans may be forgotten only once
    // the new list is stored.
    EXPECT_EQ(walks_.load(), 1);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0], before[0]);
}

// A recycle that lands while a scan started before it is still probing wins: the trashed file
// is neither indexed nor in that scan's answer.
TEST_F(DesktopMediaScanTest, AFileRecycledDuringAScanStaysOutOfItsIndexAndAnswer) {
    const QString other = makeFile(at(QStringLiteral("V/other.mp4")));
    host_->probeMode = FakeDesktopHost::ProbeMode::Hold;
    auto scan = DesktopMedia::videos();
    // By now both files have been walked and sent for probing, so the recycle below falls between
    // the walk and the filling of the index.
    ASSERT_TRUE(waitUntil([this] { return host_->heldReplies.size() == 1; }));
    EXPECT_THAT(runTask(DesktopMedia::recycle({clip_})), ElementsAre(clip_));

    engine::EncodableList answer;
    // Two maps, since the probe was sent before the clip was recycled and covers both files. They
    // are equal, so the order of the files does not matter.
    answer.push_back(probeMap({{QStringLiteral("duration"), 1500}}));
    answer.push_back(probeMap({{QStringLiteral("duration"), 1500}}));
    host_->heldReplies[0].success(answer);
    EXPECT_THAT(idsOf(runTask(std::move(scan))), ElementsAre(other));
    EXPECT_EQ(DesktopMedia::indexedAsset(clip_), nullptr);
    EXPECT_NE(DesktopMedia::indexedAsset(other), nullptr);
}

// The host answers with the files it really moved. None moved means the index entry stays and the
// finished scan is still shared, so there is no second walk.
TEST_F(DesktopMediaScanTest, AnEmptyRecycleAnswerChangesNothing) {
    runTask(DesktopMedia::videos());
    host_->recycleAnswer = [](const QStringList&) { return QStringList(); };
    EXPECT_THAT(runTask(DesktopMedia::recycle({clip_})), IsEmpty());
    EXPECT_NE(DesktopMedia::indexedAsset(clip_), nullptr);
    runTask(DesktopMedia::videos());
    EXPECT_EQ(walks_.load(), 1);
}

// With the host gone, the call fails and recycle gives an empty list instead of throwing. The clip
// is still on disk, so it must stay indexed.
TEST_F(DesktopMediaScanTest, AFailedRecycleCallGivesNothing) {
    runTask(DesktopMedia::videos());
    host_.reset(); // nobody answers the channel any more
    EXPECT_THAT(runTask(DesktopMedia::recycle({clip_})), IsEmpty());
    EXPECT_NE(DesktopMedia::indexedAsset(clip_), nullptr);
}

// An indexed path gives back the very object the scan made. A path outside the scans is probed by
// itself, 2600 ms becoming 3 s, and is not added to the index; a file that does not exist gives
// null.
TEST_F(DesktopMediaScanTest, AssetAtAnswersFromTheIndexOrFromTheFile) {
    runTask(DesktopMedia::videos());
    EXPECT_EQ(runTask(DesktopMedia::assetAt(clip_)), DesktopMedia::indexedAsset(clip_));

    const QString outside = makeFile(at(QStringLiteral("elsewhere/song.mp3")));
    host_->probeTable.insert(outside, probeMap({{QStringLiteral("duration"), 2600}}));
    const auto asset = runTask(DesktopMedia::assetAt(outside));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->kind, MediaKind::Audio);
    EXPECT_EQ(asset->durationSeconds, 3);
    EXPECT_EQ(DesktopMedia::indexedAsset(outside), nullptr);
    EXPECT_EQ(runTask(DesktopMedia::assetAt(at(QStringLiteral("elsewhere/none.mp3")))), nullptr);
}

// A scan covers whole folders, while assetAt looks at one file. Its probe must not treat the
// cached entries of other files in the folder as gone.
TEST_F(DesktopMediaScanTest, AssetAtOfOneFileLeavesItsNeighboursCached) {
    const QString neighbour = makeFile(at(QStringLiteral("V/neighbour.mp4")));
    host_->probeTable.insert(neighbour, probeMap({{QStringLiteral("duration"), 1000}}));
    runTask(DesktopMedia::videos());
    const QString added = makeFile(at(QStringLiteral("V/added.mp4")));
    runTask(DesktopMedia::assetAt(added));
    EXPECT_TRUE(DesktopMedia::probeCache()->entries().contains(neighbour));
    EXPECT_TRUE(DesktopMedia::probeCache()->entries().contains(clip_));
}

// Names are compared in lower case, giving "alpha", "beta", "v". By plain character codes "V"
// would come before "beta". V is itself in the list because clip.mp4 lies directly in it.
TEST_F(DesktopMediaScanTest, VideoFoldersGroupByFolderSortedByLowerCasedName) {
    const QString b = makeFile(at(QStringLiteral("V/beta/b.mp4")));
    const QString a = makeFile(at(QStringLiteral("V/Alpha/a.mp4")));
    const QString a2 = makeFile(at(QStringLiteral("V/Alpha/a2.mp4")));
    // The times are set by hand, a2 being 1000 s newer than a, so that the order inside the folder
    // does not hang on how fast the files were made.
    media_test::setModified(a, 1000, 0);
    media_test::setModified(a2, 2000, 0);
    const auto folders = runTask(DesktopMedia::videoFolders());
    QStringList names;
    for (const auto& folder : folders) {
        names.append(folder->name);
    }
    EXPECT_THAT(names,
                ElementsAre(QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("V")));
    EXPECT_EQ(folders[0]->id, at(QStringLiteral("V/Alpha")));
    EXPECT_THAT(idsOf(folders[0]->assetList), ElementsAre(a2, a)); // newest first
    EXPECT_THAT(idsOf(folders[1]->assetList), ElementsAre(b));
}

// ---- host services -------------------------------------------------------------------------

TEST_F(DesktopMediaTest, FullScreenIsAskedOnlyWhenTheWishChanges) {
    init();
    runTask(DesktopMedia::setFullscreen(false));
    runTask(DesktopMedia::setFullscreen(true));
    runTask(DesktopMedia::setFullscreen(true));
    runTask(DesktopMedia::setFullscreen(false));
    ASSERT_EQ(host_->fullscreenCalls.size(), 2);
    EXPECT_EQ(*host_->fullscreenCalls[0].asMap()->find(QStringLiteral("on"))->asBool(), true);
    EXPECT_EQ(*host_->fullscreenCalls[1].asMap()->find(QStringLiteral("on"))->asBool(), false);
}

TEST_F(DesktopMediaTest, FullScreenIsNeverAskedOnThePhoneRoad) {
    // Inactive before init(), so even a changed wish does not reach the host.
    DesktopMedia::setActiveForTesting(false);
    init();
    runTask(DesktopMedia::setFullscreen(true));
    EXPECT_THAT(host_->fullscreenCalls, IsEmpty());
}

TEST_F(DesktopMediaTest, ThumbnailsArePassedThroughWithTheirSize) {
    init();
    // The image bytes come back just as the host gave them, and path, width and height travel
    // under their own names in the argument map.
    host_->thumbnailAnswer = QByteArray("\xff\xd8jpeg");
    EXPECT_EQ(runTask(DesktopMedia::thumbnail(QStringLiteral("/v/a.mp4"), 400, 225)),
              QByteArray("\xff\xd8jpeg"));
    ASSERT_EQ(host_->thumbnailCalls.size(), 1);
    const engine::EncodableMap* arguments = host_->thumbnailCalls[0].asMap();
    EXPECT_EQ(*arguments->find(QStringLiteral("path"))->asString(), QStringLiteral("/v/a.mp4"));
    EXPECT_EQ(arguments->find(QStringLiteral("width"))->asInteger(), 400);
    EXPECT_EQ(arguments->find(QStringLiteral("height"))->asInteger(), 225);

    // A null answer and a host that is gone look the same to the caller: no thumbnail.
    host_->thumbnailAnswer = engine::EncodableValue();
    EXPECT_EQ(runTask(DesktopMedia::thumbnail(QStringLiteral("/v/a.mp4"), 400, 225)), std::nullopt);
    host_.reset();
    EXPECT_EQ(runTask(DesktopMedia::thumbnail(QStringLiteral("/v/a.mp4"), 400, 225)), std::nullopt);
}

// The result is the host's own word on whether the file is shown. When the host is gone, the
// failed call counts as false.
TEST_F(DesktopMediaTest, RevealAsksTheHostAndAnswersWhetherItShows) {
    init();
    EXPECT_TRUE(runTask(DesktopMedia::reveal(QStringLiteral("/v/a.mp4"))));
    host_->revealShows = false;
    EXPECT_FALSE(runTask(DesktopMedia::reveal(QStringLiteral("/v/b.mp4"))));
    EXPECT_THAT(host_->revealCalls,
                ElementsAre(QStringLiteral("/v/a.mp4"), QStringLiteral("/v/b.mp4")));
    host_.reset();
    EXPECT_FALSE(runTask(DesktopMedia::reveal(QStringLiteral("/v/a.mp4"))));
}

// There is no init() here on purpose: without a channel each call must still finish, with its
// empty answer and no exception.
TEST_F(DesktopMediaTest, ChannelCallsBeforeInitFailQuietly) {
    EXPECT_EQ(runTask(DesktopMedia::thumbnail(QStringLiteral("/v/a.mp4"), 1, 1)), std::nullopt);
    EXPECT_THAT(runTask(DesktopMedia::recycle({QStringLiteral("/v/a.mp4")})), IsEmpty());
}

TEST_F(DesktopMediaTest, TheTrashOpensInTheFileManager) {
    QList<QUrl> opened;
    // The opener records the address and reports failure. The list must still hold a single entry,
    // so a failure does not lead to a second try with another address.
    DesktopMedia::setUrlOpenerForTesting([&opened](const QUrl& url) {
        opened.append(url);
        return false;
    });
    DesktopMedia::openRecycleBin();
    EXPECT_THAT(opened, ElementsAre(QUrl(QStringLiteral("trash:///"))));
}

// One path with the extension it must give and whether it counts as audio.
struct ExtensionCase {
    const char* name;
    const char* path;
    const char* extension;
    bool audio;
};

class DesktopMediaExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(DesktopMediaExtensionTest, TakesTheTextAfterTheLastDotLowerCased) {
    EXPECT_EQ(DesktopMedia::extensionOf(QString::fromUtf8(GetParam().path)),
              QString::fromUtf8(GetParam().extension));
    EXPECT_EQ(DesktopMedia::isAudioPath(QString::fromUtf8(GetParam().path)), GetParam().audio);
}

// The last dot is looked for in the whole path, not just in the file name. "/my.videos/clip"
// therefore gives "videos/clip", which matches no audio type, and a path without a dot gives an
// empty text.
const ExtensionCase kExtensionCases[] = {
    {"Song", "/m/a.FLAC", "flac", true},
    {"Video", "/v/a.Mp4", "mp4", false},
    {"DotInTheFolderOnly", "/my.videos/clip", "videos/clip", false},
    {"NoDot", "/v/clip", "", false},
};
INSTANTIATE_TEST_SUITE_P(Paths, DesktopMediaExtensionTest, ::testing::ValuesIn(kExtensionCases),
                         testing_support::CaseName{});

} // namespace
