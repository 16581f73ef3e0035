// The library pages' rules that do not need a window: the time since a recent video was opened,
// the details rows and the length text, the trash's days left and its list, the playlist page's
// stored order and its row moves, and the desktop folders page over scripted pickers and a
// music library that is still loading.

#include "app/l10n/app_strings.h"
#include "app/library/actions/video_details.h"
#include "app/library/grid/video_list_model.h"
#include "app/library/pages/desktop_folders_screen_state.h"
#include "app/library/pages/playlist_screen_state.h"
#include "app/library/pages/recent_screen_state.h"
#include "app/library/pages/trash_screen_state.h"
#include "app/library/scan/desktop_media.h"
#include "app/library/scan/desktop_media_keys.h"
#include "app/library/stores/playlist_store.h"
#include "app/music/music_controller.h"
#include "app/music/music_folders_reload.h"
#include "app/music/music_library.h"
#include "app/platform/phone_channel_names.h"

#include "tests/app/library/library_test_fixture.h"

#include "support/case_name.h"
#include "support/fake_pickers.h"
#include "support/gate.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using engine::EncodableList;
using engine::EncodableMap;
using library_test::LibraryTest;
using testing::ElementsAre;
using testing_support::waitUntil;
namespace pc = phone_channels;

namespace {

// A fixed instant, so the ages and the days left come out the same whenever the tests run.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1700000000);

// ---- time since opened ----

struct AgoCase {
    const char* name;
    // Counted back from kNow. A negative value puts the opening after kNow, as when the clock was
    // set back in between.
    qint64 secondsBefore;
    const char* text;
};

class TimeAgo : public ::testing::TestWithParam<AgoCase> {};

TEST_P(TimeAgo, CountsWholeUnits) {
    const QDateTime opened = kNow.addSecs(-GetParam().secondsBefore);
    EXPECT_EQ(RecentScreenState::timeAgo(opened, kNow, AppStrings::current()),
              QString::fromUtf8(GetParam().text));
}

// Units are cut off and not rounded: 23 h 59 min is still "23 hours ago", and 50 hours are two
// whole days with two hours dropped. A time in the future gives no negative count but reads as
// "Just now".
INSTANTIATE_TEST_SUITE_P(Opened, TimeAgo,
                         ::testing::Values(AgoCase{"ThirtySeconds", 30, "Just now"},
                                           AgoCase{"FiftyNineMinutes", 59 * 60, "59 min ago"},
                                           AgoCase{"SixtyOneMinutes", 61 * 60, "1 hour ago"},
                                           AgoCase{"TwentyThreeHoursFiftyNine", 23 * 3600 + 59 * 60,
                                                   "23 hours ago"},
                                           AgoCase{"TwentyFourHours", 24 * 3600, "1 day ago"},
                                           AgoCase{"FiftyHours", 50 * 3600, "2 days ago"},
                                           AgoCase{"InTheFuture", -3600, "Just now"}),
                         testing_support::CaseName{});

TEST(RecentProgress, IsClampedAndAbsentWithoutADuration) {
    // Builds an entry with nothing but the two numbers set, as the progress is worked out from
    // these alone.
    const auto progress = [](qint64 pos, qint64 dur) {
        RecentEntry entry;
        entry.pos = pos;
        entry.dur = dur;
        return RecentScreenState::progressOf(entry);
    };
    EXPECT_EQ(progress(0, 1000), 0.0);
    // 5000 / 1000 would be 5 and -5 / 1000 would be below zero, so both are held to the range from
    // 0 to 1. Between the ends the plain quotient stays, 250 / 1000 = 0.25.
    EXPECT_EQ(progress(5000, 1000), 1.0);
    EXPECT_EQ(progress(-5, 1000), 0.0);
    EXPECT_EQ(progress(250, 1000), 0.25);
    // Without a duration there is no quotient. An empty optional keeps "unknown" apart from "at
    // the start", which is 0.
    EXPECT_EQ(progress(250, 0), std::nullopt);
}

// ---- details ----

class LocalZone {
public:
    // Switches the time zone of the whole process for the life of the object. The old value is
    // read before it is overwritten, and tzset() makes the C library take the new one up, as it
    // keeps the zone it has read.
    explicit LocalZone(const char* zone) : m_previous(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone() {
        // An unset variable reads as empty, so in that case it is removed again and not left
        // behind with an empty value.
        if (m_previous.isEmpty()) {
            qunsetenv("TZ");
        } else {
            qputenv("TZ", m_previous);
        }
        tzset();
    }

private:
    QByteArray m_previous;
};

// One video and the labels its dialog must show, in order. An empty optional means that the fact
// is not known, and for the width and the height a zero means the same.
struct DetailsCase {
    const char* name;
    std::optional<QString> path;
    std::optional<qint64> length;
    int width;
    int height;
    std::optional<QString> mime;
    QStringList labels;
};

class DetailsRows : public ::testing::TestWithParam<DetailsCase> {};

TEST_P(DetailsRows, ShowWhatIsKnown) {
    // Must stand before the rows are built, because the date is written in local time, and it
    // lasts until the test ends. Without it the expected hour would depend on the machine.
    LocalZone berlin("Europe/Berlin");
    auto video = library_test::stubAsset(QStringLiteral("/v/clip.mp4"));
    video->title = QStringLiteral("clip.mp4");
    // 65 seconds are one minute and five seconds, shown below as "01:05".
    video->durationSeconds = 65;
    // 2024-03-03 09:05 in Berlin (UTC+1).
    video->createdSeconds =
        QDateTime(QDate(2024, 3, 3), QTime(8, 5), QTimeZone::utc()).toSecsSinceEpoch();
    video->width = GetParam().width;
    video->height = GetParam().height;
    video->mimeType = GetParam().mime;
    const QList<DetailRow> rows =
        videoDetailRows(*video, GetParam().path, GetParam().length, AppStrings::current());
    QStringList labels;
    for (const DetailRow& row : rows) {
        labels << row.label;
    }
    // Comparing the whole list checks the order of the rows and also that an unknown fact leaves
    // no empty row behind.
    EXPECT_EQ(labels, GetParam().labels);
    // Looks a row up by its label. The marker returned for a missing row equals no expected value,
    // so the comparison fails with a readable text.
    const auto value = [&](const QString& label) {
        for (const DetailRow& row : rows) {
            if (row.label == label) {
                return row.value;
            }
        }
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(value(QStringLiteral("Name")), QStringLiteral("clip.mp4"));
    EXPECT_EQ(value(QStringLiteral("Date")), QStringLiteral("2024-03-03 09:05"));
    EXPECT_EQ(value(QStringLiteral("Duration")), QStringLiteral("01:05"));
    // The path is that of the file, but the row names its folder alone: "/v/clip.mp4" gives "/v".
    if (GetParam().path) {
        EXPECT_EQ(value(QStringLiteral("Location")), QStringLiteral("/v"));
    }
    // Sizes count 1024 bytes to the KB, so the 2048 bytes of these cases are "2.0 KB".
    if (GetParam().length) {
        EXPECT_EQ(value(QStringLiteral("Size")), QStringLiteral("2.0 KB"));
    }
    // Both sides are needed. The case with 1920 by 0 has no such row, which the list of labels has
    // already checked.
    if (GetParam().width > 0 && GetParam().height > 0) {
        EXPECT_EQ(value(QStringLiteral("Resolution")), QStringLiteral("1920 × 1080"));
    }
}

// The first case knows every fact, and each later one takes something away from it, so a
// difference in the labels points at the fact that was left out.
INSTANTIATE_TEST_SUITE_P(
    Video, DetailsRows,
    ::testing::Values(
        DetailsCase{"Everything",
                    QStringLiteral("/v/clip.mp4"),
                    2048,
                    1920,
                    1080,
                    QStringLiteral("video/mp4"),
                    {u"Name"_s, u"Location"_s, u"Size"_s, u"Resolution"_s, u"Duration"_s, u"Date"_s,
                     u"Format"_s}},
        DetailsCase{"MissingFile",
                    std::nullopt,
                    std::nullopt,
                    1920,
                    1080,
                    QStringLiteral("video/mp4"),
                    {u"Name"_s, u"Resolution"_s, u"Duration"_s, u"Date"_s, u"Format"_s}},
        DetailsCase{
            "FileWithoutSize",
            QStringLiteral("/v/clip.mp4"),
            std::nullopt,
            1920,
            1080,
            QStringLiteral("video/mp4"),
            {u"Name"_s, u"Location"_s, u"Resolution"_s, u"Duration"_s, u"Date"_s, u"Format"_s}},
        DetailsCase{"NoHeight",
                    QStringLiteral("/v/clip.mp4"),
                    2048,
                    1920,
                    0,
                    QStringLiteral("video/mp4"),
                    {u"Name"_s, u"Location"_s, u"Size"_s, u"Duration"_s, u"Date"_s, u"Format"_s}},
        DetailsCase{
            "NoMime",
            QStringLiteral("/v/clip.mp4"),
            2048,
            1920,
            1080,
            std::nullopt,
            {u"Name"_s, u"Location"_s, u"Size"_s, u"Resolution"_s, u"Duration"_s, u"Date"_s}}),
    testing_support::CaseName{});

// The name row is there even without a title and comes first, which is why front() can be read
// without a search. It must show a stand-by word and not an empty value.
TEST(DetailsRows, AnUntitledVideoIsNamedVideo) {
    auto video = library_test::stubAsset(QStringLiteral("/v/x"));
    video->title = std::nullopt;
    EXPECT_EQ(
        videoDetailRows(*video, std::nullopt, std::nullopt, AppStrings::current()).front().value,
        QStringLiteral("Video"));
}

// 3599 is the last second below an hour, 59 * 60 + 59. From 3600 on an hour part without padding
// comes in front and the minutes keep two digits: 3725 = 3600 + 2 * 60 + 5 gives "1:02:05".
TEST(FormatLength, MinutesBelowAnHourThenHours) {
    EXPECT_EQ(formatLength(0), QStringLiteral("00:00"));
    EXPECT_EQ(formatLength(3599), QStringLiteral("59:59"));
    EXPECT_EQ(formatLength(3600), QStringLiteral("1:00:00"));
    EXPECT_EQ(formatLength(3725), QStringLiteral("1:02:05"));
}

// ---- trash ----

TEST(TrashDays, CountDownToTheDay) {
    // Whole days are counted and the rest is dropped: 36 hours are 1, 48 hours are 2, and a single
    // hour is 0. An expiry that has passed also gives 0 and not a negative number.
    EXPECT_EQ(TrashScreenState::daysLeft(kNow.addSecs(36 * 3600), kNow), 1);
    EXPECT_EQ(TrashScreenState::daysLeft(kNow.addSecs(48 * 3600), kNow), 2);
    EXPECT_EQ(TrashScreenState::daysLeft(kNow.addSecs(-3600), kNow), 0);
    EXPECT_EQ(TrashScreenState::daysLeft(kNow.addSecs(3600), kNow), 0);
    // No expiry is set yet, so the description must be the size alone, without the dot and the
    // second part.
    TrashedVideo video;
    video.size = 2048;
    EXPECT_EQ(TrashScreenState::describe(video, kNow, AppStrings::current()),
              QStringLiteral("2.0 KB"));
    video.expires = kNow.addSecs(36 * 3600);
    EXPECT_EQ(TrashScreenState::describe(video, kNow, AppStrings::current()),
              QStringLiteral("2.0 KB • Deleted for good in 1 days"));
}

TEST_F(LibraryTest, TheTrashPageListsTheTrashAndRestoreReloadsIt) {
    int lists = 0;
    // The answer changes with the call: the first list holds "1" and "2", later ones "2" alone.
    // Only a page that asks again after the restore can therefore come down to one row.
    answer(pc::files, pc::trashedVideosMethod, [&](const engine::EncodableValue&) {
        ++lists;
        EncodableList entries;
        if (lists == 1) {
            entries.push_back(EncodableMap{{QStringLiteral("id"), QStringLiteral("1")},
                                           {QStringLiteral("name"), QStringLiteral("a.mp4")}});
        }
        entries.push_back(EncodableMap{{QStringLiteral("id"), QStringLiteral("2")},
                                       {QStringLiteral("name"), QStringLiteral("b.mp4")}});
        return std::optional<engine::EncodableValue>(entries);
    });
    answerValue(pc::files, pc::setTrashedMethod, EncodableList{QStringLiteral("1")});
    TrashScreenState trash;
    // The page counts as loading before its first load, so it need not show the empty text for a
    // list it has not read yet.
    EXPECT_TRUE(trash.loading());
    run(trash.load());
    EXPECT_FALSE(trash.loading());
    ASSERT_EQ(trash.videos().size(), 2);
    // Reads the ids out of the row maps that the view gets, which are kept beside the typed list
    // and must follow it.
    const auto rowIds = [&] {
        QStringList ids;
        for (const QVariant& row : trash.rows()) {
            ids.append(row.toMap().value(QStringLiteral("id")).toString());
        }
        return ids;
    };
    EXPECT_EQ(rowIds(), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(trash.count(), 2);
    // Running this task to its end includes the reload, since the checks below follow without any
    // wait.
    run(trash.restoreVideos({trash.videos().front()}));
    ASSERT_EQ(trash.videos().size(), 1);
    EXPECT_EQ(trash.videos().front().id, QStringLiteral("2"));
    // The rows follow the reload.
    EXPECT_EQ(rowIds(), QStringList{QStringLiteral("2")});
    EXPECT_EQ(trash.count(), 1);
}

// This test sets no answer for the list, so the load must still end, switch the loading state off
// and leave an empty page.
TEST_F(LibraryTest, UnansweredTheTrashPageReadsEmpty) {
    TrashScreenState trash;
    run(trash.load());
    EXPECT_FALSE(trash.loading());
    EXPECT_TRUE(trash.rows().isEmpty());
    EXPECT_EQ(trash.count(), 0);
}

// ---- playlist ----

TEST(PlaylistOrder, ShownFirstThenTheRestInStoredOrder) {
    // The shown ids B and A lead in the order shown. X and Y, which are stored but not shown,
    // follow in their stored order, and no id is repeated.
    EXPECT_EQ(PlaylistScreenState::storedOrder({u"B"_s, u"A"_s}, {u"A"_s, u"X"_s, u"B"_s, u"Y"_s}),
              (QStringList{u"B"_s, u"A"_s, u"X"_s, u"Y"_s}));
    // With nothing shown, the stored order stays as it is, so hidden ids are not lost.
    EXPECT_EQ(PlaylistScreenState::storedOrder({}, {u"X"_s}), QStringList{u"X"_s});
}

TEST(VideoListModelMove, MovesARowWithoutAReset) {
    VideoListModel model;
    model.setVideos({library_test::stubAsset(u"A"_s), library_test::stubAsset(u"B"_s),
                     library_test::stubAsset(u"C"_s)});
    // The spies are attached after the first fill, so the reset that a fill may cause is not
    // counted against the moves.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    const auto ids = [&] {
        QStringList list;
        for (const MediaAssetPtr& video : model.videos()) {
            list << video->id;
        }
        return list;
    };
    // The second number is the row's final index: moving 0 to 2 puts A last of three. The
    // playlist's reorder() counts differently, with the row still in its old place.
    EXPECT_TRUE(model.moveRow(0, 2));
    EXPECT_EQ(ids(), (QStringList{u"B"_s, u"C"_s, u"A"_s}));
    EXPECT_TRUE(model.moveRow(2, 0));
    EXPECT_EQ(ids(), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    // The same row, a target past the last index 2 and a negative row are all refused. They must
    // send no signal either, which is why the count of moves stays at two.
    EXPECT_FALSE(model.moveRow(1, 1));
    EXPECT_FALSE(model.moveRow(0, 3));
    EXPECT_FALSE(model.moveRow(-1, 0));
    EXPECT_EQ(moves.size(), 2);
    EXPECT_TRUE(model.removeRowAt(1));
    EXPECT_EQ(ids(), (QStringList{u"A"_s, u"C"_s}));
    // Covers the removal too. A reset would make an attached view drop its rows and build them
    // anew.
    EXPECT_EQ(resets.size(), 0);
}

class PlaylistPage : public LibraryTest {
protected:
    // Stores the order and then opens the page with the library's videos only. An id in the first
    // list that is missing from the second is thus stored but hidden, which is the case most of
    // these tests are about.
    void open(const QStringList& stored, const QStringList& library) {
        // The id comes first, as the stored order, the route and stored() all depend on it.
        id_ = run(PlaylistStore::videos().create(QStringLiteral("Trip"))).id;
        run(PlaylistStore::videos().setOrder(id_, stored));
        QList<MediaAssetPtr> videos;
        for (const QString& video : library) {
            videos.append(library_test::stubAsset(video));
        }
        // The fixture keeps the route alive because the state gets just a plain pointer to it. The
        // route must be set before the load, which reads the playlist it names.
        route_ = std::make_unique<PlaylistRoute>(id_, QStringLiteral("Trip"), videos);
        state_.setRoute(route_.get());
        run(state_.load());
    }
    QStringList shown() {
        QStringList ids;
        for (const MediaAssetPtr& video : state_.videos()->videos()) {
            ids << video->id;
        }
        return ids;
    }
    // The lookup is dereferenced unchecked, so this may be called only while the playlist exists.
    QStringList stored() const { return PlaylistStore::videos().byId(id_)->items; }

    QString id_;
    std::unique_ptr<PlaylistRoute> route_;
    // Declared after the route, so it is destroyed first and does not outlive the object it points
    // to.
    PlaylistScreenState state_;
};

struct ReorderCase {
    const char* name;
    int from;
    int to; // counted before the row was lifted out
    // What the page lists after the move. The stored list below has the hidden ids added at the
    // end.
    QStringList shown;
    QStringList stored;
};

class PlaylistReorder : public PlaylistPage, public ::testing::WithParamInterface<ReorderCase> {};

TEST_P(PlaylistReorder, StoresTheShownOrderThenTheHiddenIds) {
    // X is stored between A and B but is not in the library, so the page's rows 0 to 2 are A, B
    // and C.
    open({u"A"_s, u"X"_s, u"B"_s, u"C"_s}, {u"A"_s, u"B"_s, u"C"_s});
    ASSERT_EQ(shown(), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    state_.reorder(GetParam().from, GetParam().to);
    EXPECT_EQ(shown(), GetParam().shown);
    EXPECT_EQ(state_.ids(), GetParam().stored);
    // The page's own lists change at once, while the write to the store ends later and has to be
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return stored() == GetParam().stored; }));
}

// The target is a gap between rows, 0 to 3 for three rows. Moving down, the lifted row leaves a
// hole, so gap 3 means final index 2 and gap 2 means index 1. Moving up, nothing shifts and gap 0
// is index 0.
INSTANTIATE_TEST_SUITE_P(
    Drag, PlaylistReorder,
    ::testing::Values(
        ReorderCase{
            "LastAboveFirst", 2, 0, {u"C"_s, u"A"_s, u"B"_s}, {u"C"_s, u"A"_s, u"B"_s, u"X"_s}},
        ReorderCase{
            "FirstBelowLast", 0, 3, {u"B"_s, u"C"_s, u"A"_s}, {u"B"_s, u"C"_s, u"A"_s, u"X"_s}},
        ReorderCase{
            "FirstDownOne", 0, 2, {u"B"_s, u"A"_s, u"C"_s}, {u"B"_s, u"A"_s, u"C"_s, u"X"_s}}),
    testing_support::CaseName{});

TEST_F(PlaylistPage, AReorderAfterTheDragMovedTheRowsMovesNothingMore) {
    open({u"A"_s, u"X"_s, u"B"_s}, {u"A"_s, u"B"_s});
    // Attached after open(), so only the moves of the drag itself are counted.
    QSignalSpy moves(state_.videos(), &QAbstractItemModel::rowsMoved);
    // The drag has already put the row in its place, so the drop that follows must not move it a
    // second time. It still has to store the new order, with the hidden X behind the shown ids.
    state_.dragMove(1, 0);
    state_.reorder(1, 0);
    EXPECT_EQ(shown(), (QStringList{u"B"_s, u"A"_s}));
    EXPECT_EQ(moves.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return stored() == QStringList({u"B"_s, u"A"_s, u"X"_s}); }));
}

TEST_F(PlaylistPage, RemovingTakesEveryOccurrenceOut) {
    open({u"A"_s, u"B"_s, u"A"_s}, {u"A"_s, u"B"_s});
    ASSERT_EQ(shown(), (QStringList{u"A"_s, u"B"_s, u"A"_s}));
    // The call names a row, but the removal goes by its id: A stands in rows 0 and 2, and both go.
    run(state_.removeTask(0));
    EXPECT_EQ(stored(), QStringList{u"B"_s});
    EXPECT_EQ(state_.ids(), QStringList{u"B"_s});
}

TEST_F(PlaylistPage, APlaylistDeletedElsewhereAsksToClose) {
    open({u"A"_s}, {u"A"_s});
    QSignalSpy closing(&state_, &PlaylistScreenState::closeRequested);
    // The store changes behind the page's back. The next load finds no playlist under this id and
    // must ask to close, once, instead of showing an empty list.
    run(PlaylistStore::videos().remove(id_));
    run(state_.load());
    EXPECT_EQ(closing.size(), 1);
}

// ---- desktop folders ----

class CountingMusic final : public MusicLibrary {
public:
    int loads = 0;
    QCoro::Task<void> load() override {
        // Counted before the wait, so a load shows up as soon as it starts and not when it ends.
        ++loads;
        co_await MusicLibrary::load();
    }
};

class DesktopFolders : public LibraryTest {
protected:
    // The pickers and both music objects must be in place before anything on the page runs. The
    // default folders are noted after the first load and before any edit, so the tests can compare
    // against them.
    void SetUp() override {
        LibraryTest::SetUp();
        DesktopMedia::setPickersForTesting(pickers_);
        MusicController::setInstanceForTesting(&controller_);
        MusicLibrary::setInstanceForTesting(&music_);
        run(state_.load());
        ASSERT_FALSE(state_.loading());
        defaults_ = state_.videoFolders();
    }
    // The global pointers lead to members of this fixture, so they are cleared here, before those
    // members are destroyed. The base goes last, the reverse of the setup.
    void TearDown() override {
        MusicLibrary::setInstanceForTesting(nullptr);
        MusicController::setInstanceForTesting(nullptr);
        DesktopMedia::setPickersForTesting(nullptr);
        LibraryTest::TearDown();
    }
    // The picker's answer is queued first, because the task asks for it while it runs.
    void add(const QString& path, bool music = false) {
        pickers_->queue(testing_support::FakePickers::chosen(path));
        run(state_.addTask(music));
    }
    // Empty when the key was never written, which is not the same as a stored empty list. The
    // tests rely on that difference.
    std::optional<QStringList> stored(bool music = false) {
        return prefs_->getStringList(music ? DesktopMediaKeys::kMusicFolders
                                           : DesktopMediaKeys::kVideoFolders);
    }

    std::shared_ptr<testing_support::FakePickers> pickers_ =
        std::make_shared<testing_support::FakePickers>();
    MusicController controller_;
    CountingMusic music_;
    DesktopFoldersScreenState state_;
    QStringList defaults_;
};

TEST_F(DesktopFolders, TheFirstEditStoresTheDefaultsWithIt) {
    // Loading the page shows the defaults but must not write them.
    ASSERT_FALSE(stored());
    ASSERT_EQ(defaults_.size(), 2) << defaults_.join(u',').toStdString();
    // The write holds the whole list. With the new folder alone in it, the defaults would vanish
    // from the page on the next start.
    add(QStringLiteral("/x/Videos"));
    EXPECT_EQ(stored(), defaults_ + QStringList{QStringLiteral("/x/Videos")});
}

TEST_F(DesktopFolders, ADuplicateWritesNothingButACaseVariantIsAnotherFolder) {
    add(QStringLiteral("/x/Videos"));
    // A write would bring the key back.
    ASSERT_TRUE(prefs_->remove(DesktopMediaKeys::kVideoFolders));
    // The same folder written in three ways: as it is, with a slash at the end and with a "." step
    // inside. All three must come down to the one already listed.
    add(QStringLiteral("/x/Videos"));
    add(QStringLiteral("/x/Videos/"));
    add(QStringLiteral("/x/./Videos"));
    EXPECT_FALSE(stored());
    // A different case is a different folder here. The write carries the page's full list, so
    // "/x/Videos" comes back with it although the key had been removed.
    add(QStringLiteral("/x/videos"));
    EXPECT_EQ(stored(),
              defaults_ + QStringList({QStringLiteral("/x/Videos"), QStringLiteral("/x/videos")}));
}

TEST_F(DesktopFolders, ACancelledPickChangesNothing) {
    // A cancelled picker and a failing one are both tried, and each must leave the store unwritten
    // and the shown list as it was.
    pickers_->queue(testing_support::FakePickers::cancelled());
    run(state_.addTask(false));
    pickers_->queue(testing_support::FakePickers::failure());
    run(state_.addTask(false));
    EXPECT_FALSE(stored());
    EXPECT_EQ(state_.videoFolders(), defaults_);
}

TEST_F(DesktopFolders, RemovingEveryFolderStoresAnEmptyListAndTheDefaultsStayAway) {
    // Walks the copy taken in SetUp, as the page's own list shrinks with each removal.
    for (const QString& path : defaults_) {
        run(state_.removeTask(path, false));
    }
    // An empty list has to be stored, not a missing key, since a missing key brings the defaults
    // back. The direct read and a second page confirm that neither falls back to them.
    EXPECT_EQ(stored(), QStringList());
    EXPECT_TRUE(run(DesktopMedia::folders(false)).isEmpty());
    DesktopFoldersScreenState again;
    run(again.load());
    EXPECT_TRUE(again.videoFolders().isEmpty());
}

TEST_F(DesktopFolders, MusicChangesDuringTheFirstLoadStartOneLoadWhenItEnds) {
    // No load has run yet, so the library still counts as loading when the two folders are added.
    ASSERT_TRUE(music_.loading());
    add(QStringLiteral("/x/Music"), true);
    add(QStringLiteral("/x/More music"), true);
    EXPECT_EQ(stored(true)->size(), state_.musicFolders().size());
    // Both changes are only noted for now. One pending reload stands for the two of them.
    EXPECT_EQ(music_.loads, 0) << "nothing starts while the library loads";
    EXPECT_TRUE(MusicFoldersReload::pending());
    run(music_.load()); // the running load ends
    // The first load counts as one and the reload that follows its end as the second. Two changes
    // must not make it three.
    ASSERT_TRUE(waitUntil([&] { return music_.loads == 2 && !MusicFoldersReload::pending(); }));
    // Leaves time for a load too many to start, which the count after it would show.
    QTest::qWait(50);
    EXPECT_EQ(music_.loads, 2);
    // Once loaded, a change starts its load at once.
    add(QStringLiteral("/x/Third"), true);
    EXPECT_EQ(music_.loads, 3);
}

} // namespace
