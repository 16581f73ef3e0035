/*
 * Checks how a play item is built from a library asset or from an address: its name, title, id,
 * duration, kind, headers and whether it counts as remote. The two table-driven suites put one
 * address per row through a static call or a fresh item and compare a single result. The asset
 * tests go through a stub built by makeAsset, whose fixed id lets them expect a literal. Each test
 * builds its own items, so they can run in any order.
 */
#include "app/models/play_item.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

class StubAsset final : public MediaAsset {
public:
    // Both lookups finish without suspending, and the id doubles as the file's path, so no real
    // file is needed.
    QCoro::Task<std::optional<QString>> file() const override { co_return id; }
    QCoro::Task<std::optional<QString>> mediaUrl() const override { co_return std::nullopt; }
};

// The title is an optional so that no title and an empty one stay distinct: passing QString()
// gives an engaged optional that holds an empty string, not std::nullopt.
MediaAssetPtr makeAsset(std::optional<QString> title, qint64 seconds, MediaKind kind) {
    auto asset = std::make_shared<StubAsset>();
    asset->id = QStringLiteral("/videos/clip.mkv");
    asset->title = std::move(title);
    asset->durationSeconds = seconds;
    asset->kind = kind;
    return asset;
}

struct NameCase {
    const char* name;
    QUrl url;
    // std::nullopt stands for no name at all; an empty string would not compare equal to it.
    std::optional<QString> expected;
};

class NameFromUrl : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameFromUrl, GivesTheLastSegmentElseTheHostElseNone) {
    EXPECT_EQ(PlayItem::nameFromUrl(GetParam().url), GetParam().expected);
}

// The rows pin the order of the steps. The empty segment after a trailing slash is passed over, so
// "/shows/season1/" gives "season1"; percent decoding comes after the split, so "a%2Fb%20c.mp4"
// stays one segment. Local paths go through fromLocalFile because it encodes "#" and "%": parsed
// as a plain address, everything after the "#" would become the fragment.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameFromUrl,
    ::testing::Values(
        NameCase{"FolderAndFile", QUrl(QStringLiteral("https://host/movies/film.mp4")),
                 QStringLiteral("film.mp4")},
        NameCase{"TrailingSlash", QUrl(QStringLiteral("http://host/shows/season1/")),
                 QStringLiteral("season1")},
        NameCase{"EmptyPathGivesHost", QUrl(QStringLiteral("rtsp://camera.local")),
                 QStringLiteral("camera.local")},
        NameCase{"NeitherPathNorHost", QUrl(QStringLiteral("about:")), std::nullopt},
        NameCase{"FileWithSpaces", QUrl::fromLocalFile(QStringLiteral("/home/me/My Videos/a b.mkv")),
                 QStringLiteral("a b.mkv")},
        NameCase{"HashAndPercentInName",
                 QUrl::fromLocalFile(QStringLiteral("/media/My #1 100%.mkv")),
                 QStringLiteral("My #1 100%.mkv")},
        NameCase{"EncodedSlashStaysInItsSegment",
                 QUrl(QStringLiteral("http://host/dir/a%2Fb%20c.mp4")), QStringLiteral("a/b c.mp4")}),
    testing_support::CaseName{});

struct RemoteCase {
    const char* name;
    const char* url;
    bool remote;
};

class IsRemote : public ::testing::TestWithParam<RemoteCase> {};

TEST_P(IsRemote, DependsOnTheSchemeInAnyCase) {
    const auto item = PlayItem::network(QUrl(QString::fromUtf8(GetParam().url)));
    EXPECT_EQ(item.isRemote(), GetParam().remote);
}

INSTANTIATE_TEST_SUITE_P(Cases, IsRemote,
                         ::testing::Values(RemoteCase{"Https", "https://h/a.mp4", true},
                                           RemoteCase{"Rtsp", "rtsp://h/live", true},
                                           RemoteCase{"File", "file:///tmp/a.mp4", false},
                                           RemoteCase{"FileUpperCase", "FILE:///tmp/a.mp4", false},
                                           RemoteCase{"ContentMixedCase", "Content://media/1",
                                                      false}),
                         testing_support::CaseName{});

TEST(PlayItemAsset, TakesIdDurationAndKindFromTheAssetAndIsNeverRemote) {
    const auto item = PlayItem::asset(makeAsset(QStringLiteral("clip.mkv"), 95, MediaKind::Audio));
    EXPECT_EQ(item.id(), QStringLiteral("/videos/clip.mkv"));
    EXPECT_EQ(item.title(), QStringLiteral("clip.mkv"));
    EXPECT_EQ(item.duration(), std::chrono::minutes(1) + std::chrono::seconds(35));
    EXPECT_TRUE(item.isAudio());
    EXPECT_FALSE(item.uri().has_value());
    EXPECT_FALSE(item.isRemote());
}

TEST(PlayItemAsset, EmptyTitleGivesNoTitle) {
    const auto item = PlayItem::asset(makeAsset(QString(), 10, MediaKind::Video));
    EXPECT_FALSE(item.title().has_value());
    EXPECT_FALSE(item.isAudio());
}

TEST(PlayItemNetwork, TitleComesFromTheAddressOnlyWhenNoneIsGiven) {
    const QUrl url(QStringLiteral("https://host/show/episode%201.mkv"));
    EXPECT_EQ(PlayItem::network(url).title(), QStringLiteral("episode 1.mkv"));
    // An empty title that was given is kept, not replaced by the address's name: the result must
    // hold a value, since an empty optional never equals a QString. An asset's empty title, in
    // contrast, becomes none.
    EXPECT_EQ(PlayItem::network(url, QString()).title(), QString());
    EXPECT_EQ(PlayItem::network(url).id(), QStringLiteral("https://host/show/episode%201.mkv"));
}

// A line break inside a name or value would begin a new header line, so such an entry is dropped
// whole, not trimmed, and so is one without a name. Of the four headers here one remains.
TEST(PlayItemNetwork, KeepsOptionsAndDropsHeadersThatCouldInjectOthers) {
    const PlayItem::Headers headers{
        {QStringLiteral("User-Agent"), QStringLiteral("Vexalune")},
        {QStringLiteral("Referer"), QStringLiteral("http://a/\r\nX-Evil: 1")},
        {QStringLiteral("X\nBad"), QStringLiteral("v")},
        {QString(), QStringLiteral("nameless")},
    };
    const auto item = PlayItem::network(
        QUrl(QStringLiteral("http://h/live.m3u8")), QStringLiteral("Live"),
        {.duration = std::chrono::seconds(3), .headers = headers, .isAudio = true,
         .subtitle = QUrl(QStringLiteral("http://h/live.srt"))});
    EXPECT_EQ(item.headers(),
              (PlayItem::Headers{{QStringLiteral("User-Agent"), QStringLiteral("Vexalune")}}));
    EXPECT_EQ(item.duration(), std::chrono::seconds(3));
    EXPECT_TRUE(item.isAudio());
    EXPECT_EQ(item.subtitle(), QUrl(QStringLiteral("http://h/live.srt")));
}

} // namespace
