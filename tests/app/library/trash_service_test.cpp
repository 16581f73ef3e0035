// The phone trash's entries, and what the trash service and a download start send and answer
// when a phone platform does answer the files channel.

#include "tests/app/library/library_test_fixture.h"

#include "app/library/stores/favorites_store.h"
#include "app/library/stores/playlist_store.h"
#include "app/library/stores/recent_store.h"
#include "app/library/stores/video_memory_store.h"
#include "app/library/trash_service.h"
#include "app/network/stream_download.h"
#include "app/platform/phone_channel_names.h"

#include "support/case_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using library_test::LibraryTest;
using ::testing::ElementsAre;
namespace pc = phone_channels;

namespace {

// The defaults are the values expected for keys missing from the map, so a case names just what it
// needs. When converts is false, the members after it are not looked at.
struct TrashedCase {
    const char* name;
    EncodableMap map;
    bool converts;
    QString id = {};
    QString fileName = {};
    qint64 size = 0;
    std::optional<qint64> expires = std::nullopt;
};

class TrashedVideoFromMap : public ::testing::TestWithParam<TrashedCase> {};

TEST_P(TrashedVideoFromMap, NeedsATextIdAndReadsTheRestLeniently) {
    const TrashedCase& c = GetParam();
    const auto video = TrashedVideo::fromMap(c.map);
    // Stops the test on a mismatch, so the fields below are read only from a video that exists.
    ASSERT_EQ(video.has_value(), c.converts);
    if (!video) {
        return;
    }
    EXPECT_EQ(video->id, c.id);
    EXPECT_EQ(video->name, c.fileName);
    EXPECT_EQ(video->size, c.size);
    // The expiry is compared as seconds since the epoch, the unit the map uses, and an absent
    // expiry stays absent so that it can't be confused with 0.
    EXPECT_EQ(video->expires ? std::optional<qint64>(video->expires->toSecsSinceEpoch())
                             : std::nullopt,
              c.expires);
}

// The maps take their keys from the channel's constants, so these cases test how values are read
// and don't depend on how a key is spelled.
const QString kId = pc::idKey;
const QString kName = pc::nameKey;
const QString kSize = pc::sizeKey;
const QString kExpires = pc::expiresKey;

// The strictness differs by key. The id has to be text: the number 7 gives no video. A size or
// name of the wrong type also fails the whole entry, while a fractional size is cut, not rounded:
// 1536.9 becomes 1536. A bad expiry costs only the expiry: 0, text, a double and 2^62 seconds,
// which lies beyond any date, all leave it absent and keep the video.
INSTANTIATE_TEST_SUITE_P(
    Maps, TrashedVideoFromMap,
    ::testing::Values(
        TrashedCase{"Full",
                    {{kId, QStringLiteral("7")},
                     {kName, QStringLiteral("a.mp4")},
                     {kSize, 1024},
                     {kExpires, 1800000000}},
                    true,
                    QStringLiteral("7"),
                    QStringLiteral("a.mp4"),
                    1024,
                    1800000000},
        TrashedCase{"OnlyId", {{kId, QStringLiteral("7")}}, true, QStringLiteral("7")},
        TrashedCase{"NoId", {{kName, QStringLiteral("a.mp4")}}, false},
        TrashedCase{"NumberId", {{kId, 7}}, false},
        TrashedCase{"FractionOfSizeDropped",
                    {{kId, QStringLiteral("7")}, {kSize, 1536.9}},
                    true,
                    QStringLiteral("7"),
                    QString(),
                    1536},
        TrashedCase{
            "SizeAsTextFails", {{kId, QStringLiteral("7")}, {kSize, QStringLiteral("9")}}, false},
        TrashedCase{"NameAsNumberFails", {{kId, QStringLiteral("7")}, {kName, 3}}, false},
        TrashedCase{"ExpiresZeroIsAbsent",
                    {{kId, QStringLiteral("7")}, {kExpires, 0}},
                    true,
                    QStringLiteral("7")},
        TrashedCase{"ExpiresTextIsAbsent",
                    {{kId, QStringLiteral("7")}, {kExpires, QStringLiteral("1800000000")}},
                    true,
                    QStringLiteral("7")},
        TrashedCase{"ExpiresDoubleIsAbsent",
                    {{kId, QStringLiteral("7")}, {kExpires, 1.8e9}},
                    true,
                    QStringLiteral("7")},
        TrashedCase{"ExpiresBeyondAnyDateIsAbsent",
                    {{kId, QStringLiteral("7")}, {kExpires, std::int64_t{1} << 62}},
                    true,
                    QStringLiteral("7")}),
    testing_support::CaseName{});

TEST_F(LibraryTest, TrashListReadsEveryEntryOrNone) {
    answerValue(pc::files, pc::trashedVideosMethod,
                EncodableList{EncodableMap{{kId, QStringLiteral("1")}},
                              EncodableMap{{kId, QStringLiteral("2")}, {kSize, 5}}});
    const auto videos = run(TrashService::trashed());
    ASSERT_EQ(videos.size(), 2);
    EXPECT_EQ(videos[1].size, 5);
    // The second entry has no id, so it doesn't convert, and the list comes back empty although
    // the first entry is good. A partly readable trash is not shown as if it were complete.
    answerValue(pc::files, pc::trashedVideosMethod,
                EncodableList{EncodableMap{{kId, QStringLiteral("1")}}, EncodableMap{}});
    EXPECT_TRUE(run(TrashService::trashed()).isEmpty());
    // The same holds for an element that isn't a map at all.
    answerValue(pc::files, pc::trashedVideosMethod,
                EncodableList{EncodableMap{{kId, QStringLiteral("1")}}, QStringLiteral("x")});
    EXPECT_TRUE(run(TrashService::trashed()).isEmpty());
}

TEST_F(LibraryTest, RestoringSendsTheIdsWithTrashedFalse) {
    // The platform reports one of the two ids as changed. The result has to be this answer and not
    // the ids that were asked for.
    answerValue(pc::files, pc::setTrashedMethod, EncodableList{QStringLiteral("1")});
    EXPECT_THAT(run(TrashService::setTrashed({QStringLiteral("1"), QStringLiteral("2")}, false)),
                ElementsAre(u"1"));
    const EncodableMap& arguments = *calls().front().arguments.asMap();
    // Restoring has no method of its own here: it is setTrashed with the flag false, and both ids
    // go out in the order given.
    EXPECT_EQ(*arguments.find(pc::trashedKey), EncodableValue(false));
    EXPECT_EQ(*arguments.find(pc::idsKey),
              EncodableValue(EncodableList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(LibraryTest, DeletingForeverForgetsTheDeletedVideosEverywhereFirst) {
    // Video "1" is put into favourites, recents, a playlist and bookmarks, so each of these stores
    // has something to forget. Video "2" shares the favourites and the playlist with it, to show
    // that its neighbours are left alone.
    run(FavoritesStore::addAll({QStringLiteral("1"), QStringLiteral("2")}));
    run(RecentStore::recordOpened(QStringLiteral("1"), QStringLiteral("One")));
    const Playlist list = run(PlaylistStore::videos().create(QStringLiteral("Mix")));
    run(PlaylistStore::videos().addVideos(list.id, {QStringLiteral("1"), QStringLiteral("2")}));
    run(VideoMemoryStore::addBookmark(QStringLiteral("1"), VideoMemoryStore::Position(5000)));
    // Only "1" is reported as deleted. Its records have to go from all four stores, while "2" was
    // asked for but not deleted and has to stay where it was.
    answerValue(pc::files, pc::deleteForeverMethod, EncodableList{QStringLiteral("1")});

    EXPECT_THAT(run(TrashService::deleteForever({QStringLiteral("1"), QStringLiteral("2")})),
                ElementsAre(u"1"));
    EXPECT_THAT(FavoritesStore::all(), ElementsAre(u"2"));
    EXPECT_TRUE(RecentStore::all().isEmpty());
    EXPECT_THAT(PlaylistStore::videos().byId(list.id)->items, ElementsAre(u"2"));
    EXPECT_TRUE(VideoMemoryStore::bookmarksFor(QStringLiteral("1")).isEmpty());
}

TEST_F(LibraryTest, DownloadSendsTheAddressNameHeadersAndKind) {
    // The platform's true is what start() hands back as success.
    answerValue(pc::files, pc::downloadMethod, true);
    EXPECT_TRUE(run(StreamDownload::start(QUrl(QStringLiteral("https://h/a%20b.mp3?t=1")),
                                          QStringLiteral("a b.mp3"),
                                          {{QStringLiteral("Referer"), QStringLiteral("x")}})));
    ASSERT_EQ(calls().size(), 1u);
    const EncodableMap& arguments = *calls().front().arguments.asMap();
    // The address goes out still percent-encoded: "%20" must not turn into a space, and the query
    // stays attached. The file name, in contrast, is sent with its plain space.
    EXPECT_EQ(*arguments.find(pc::urlKey),
              EncodableValue(QStringLiteral("https://h/a%20b.mp3?t=1")));
    EXPECT_EQ(*arguments.find(pc::nameKey), EncodableValue(QStringLiteral("a b.mp3")));
    // The caller passes no kind, so the flag has to be derived. In this call the address path and
    // the file name both end in .mp3.
    EXPECT_EQ(*arguments.find(pc::audioKey), EncodableValue(true));
    EXPECT_EQ(*arguments.find(pc::headersKey),
              EncodableValue(EncodableMap{{QStringLiteral("Referer"), QStringLiteral("x")}}));
}

// One download request that start() has to turn down, given as the three arguments it takes.
struct RefusedDownloadCase {
    const char* name;
    QUrl url;
    QString fileName;
    StreamDownload::Headers headers;
};

// LibraryTest is already a test fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base.
class RefusedDownload : public LibraryTest,
                        public ::testing::WithParamInterface<RefusedDownloadCase> {};

TEST_P(RefusedDownload, IsNeverSent) {
    // The channel would accept the download, so a false result can only come from the checks in
    // start(), and the empty call list shows that they ran before anything was sent.
    answerValue(pc::files, pc::downloadMethod, true);
    EXPECT_FALSE(
        run(StreamDownload::start(GetParam().url, GetParam().fileName, GetParam().headers)));
    EXPECT_TRUE(calls().empty());
}

// The cases cover a local file instead of a web address, a line break hidden in the address as
// %0D%0A, a raw line break in a header value, a name that climbs out of its folder, and an empty
// name. The other arguments are ordinary, so a case fails for its own reason.
INSTANTIATE_TEST_SUITE_P(
    Unsafe, RefusedDownload,
    ::testing::Values(
        RefusedDownloadCase{"FileAddress",
                            QUrl::fromLocalFile(QStringLiteral("/etc/shadow")),
                            QStringLiteral("a.mp4"),
                            {}},
        RefusedDownloadCase{"LineBreakInAddress",
                            QUrl(QStringLiteral("https://h/a.mp4%0D%0AHost:%20evil")),
                            QStringLiteral("a.mp4"),
                            {}},
        RefusedDownloadCase{"LineBreakInHeader",
                            QUrl(QStringLiteral("https://h/a.mp4")),
                            QStringLiteral("a.mp4"),
                            {{QStringLiteral("Cookie"), QStringLiteral("a\r\nX: y")}}},
        RefusedDownloadCase{"PathInName",
                            QUrl(QStringLiteral("https://h/a.mp4")),
                            QStringLiteral("../../.bashrc"),
                            {}},
        RefusedDownloadCase{"EmptyName", QUrl(QStringLiteral("https://h/a.mp4")), QString(), {}}),
    testing_support::CaseName{});

} // namespace
