/*
 * Checks how opened files and addresses become play items, on the desktop road and on the phone
 * road. Two tables feed fixed inputs straight to the mapping functions, with no channel or event
 * loop involved. The remaining tests go through the service: the host end of an in-process
 * messenger pair forwards file lists or answers channel calls, and the test waits for the launch
 * item or for the items a stream emits. The tests call init() before asking the service for
 * anything, and phone tests choose their road before that.
 */
#include "app/library/opened/intent_service.h"

#include "app/library/opened/intent_channel_names.h"
#include "app/library/opened/opened_items.h"

#include "tests/app/library/desktop_media_fixture.h"

#include "engine/method_channel.h"
#include "engine/standard_codec.h"

#include "support/case_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

using media_test::DesktopMediaTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::runTask;
using testing_support::waitUntil;

namespace names = IntentChannelNames;

namespace {

// Test cases print as their name (in test listings and failure messages).
template <typename Case>
requires requires(const Case& c) {
    c.name;
}
// GoogleTest finds this overload by argument-dependent lookup, so it has to share a namespace with
// the case structs. The constraint keeps it to types that have a name member.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// ---- the routing of opened paths -----------------------------------------------------------

struct RouteCase {
    const char* name;
    std::vector<const char*> paths;
    const char* uri; // nullptr: no item
    // Read only when uri is set; the rows that expect no item leave it null.
    const char* title;
    bool audio;
};

class IntentRoutingTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(IntentRoutingTest, TheFirstPathWithAKnownExtensionBecomesTheItem) {
    QStringList paths;
    for (const char* path : GetParam().paths) {
        paths.append(QString::fromUtf8(path));
    }
    const auto item = IntentService::fromPaths(paths);
    if (!GetParam().uri) {
        EXPECT_FALSE(item.has_value());
        return;
    }
    ASSERT_TRUE(item.has_value());
    // The address is compared as a parsed QUrl but the id as text, so the id has to carry the
    // encoded form. For "/m/my song.mp3" the id holds "my%20song.mp3" while the title keeps the
    // plain space.
    EXPECT_EQ(item->uri(), QUrl(QString::fromUtf8(GetParam().uri)));
    EXPECT_EQ(item->id(), QString::fromUtf8(GetParam().uri));
    EXPECT_EQ(item->title(), QString::fromUtf8(GetParam().title));
    EXPECT_EQ(item->isAudio(), GetParam().audio);
    EXPECT_FALSE(item->isRemote());
}

// The order of the paths decides, not the kind of media. In the first row notes.txt is passed
// over, HOLIDAY.MKV matches in spite of its capitals, and song.mp3 no longer counts, so the item
// is a video. In "DotOnlyInTheFolder" the only dot belongs to the folder, so "videos/clip" must
// not be taken for an extension.
const RouteCase kRouteCases[] = {
    {"TextThenCapitalVideoThenSong",
     {"/d/notes.txt", "/d/HOLIDAY.MKV", "/d/song.mp3"},
     "file:///d/HOLIDAY.MKV",
     "HOLIDAY.MKV",
     false},
    {"SingleSong", {"/m/track.flac"}, "file:///m/track.flac", "track.flac", true},
    {"SongBeforeVideo", {"/m/a.opus", "/v/b.mp4"}, "file:///m/a.opus", "a.opus", true},
    {"SpacesInTheName", {"/m/my song.mp3"}, "file:///m/my%20song.mp3", "my song.mp3", true},
    {"NoDotSkipped", {"/v/clip", "/v/next.webm"}, "file:///v/next.webm", "next.webm", false},
    {"DotOnlyInTheFolder", {"/my.videos/clip"}, nullptr, nullptr, false},
    {"UnknownExtension", {"/v/clip.xyz"}, nullptr, nullptr, false},
    {"Empty", {}, nullptr, nullptr, false},
};
INSTANTIATE_TEST_SUITE_P(Paths, IntentRoutingTest, ::testing::ValuesIn(kRouteCases),
                         testing_support::CaseName{});

class IntentServiceTest : public DesktopMediaTest {};

TEST_F(IntentServiceTest, TheLaunchItemIsHandedOutOnce) {
    // The flag comes first, so the item also shows that an argument which is no playable file is
    // passed over.
    init({QStringLiteral("--flag"), QStringLiteral("/v/a.mp4")});
    const auto item = runTask(IntentService::takeLaunchMedia());
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->uri(), QUrl::fromLocalFile(QStringLiteral("/v/a.mp4")));
    // The first take empties the store, so a second one finds nothing.
    EXPECT_FALSE(runTask(IntentService::takeLaunchMedia()).has_value());
}

TEST_F(IntentServiceTest, ForwardedListsBecomeItemsAndUnplayableListsAreDropped) {
    init();
    // Both lists are sent before a stream exists. The first holds nothing playable and must leave
    // no trace; the second must still reach the stream opened later, as its a.mp3.
    host_->forwardFiles({QStringLiteral("/d/readme.txt")});
    host_->forwardFiles({QStringLiteral("/d/readme.txt"), QStringLiteral("/m/a.mp3")});
    const auto stream = IntentService::opened();
    QList<PlayItem> items;
    QObject::connect(stream.get(), &OpenedItems::itemOpened,
                     [&items](const PlayItem& item) { items.append(item); });
    host_->forwardFiles({QStringLiteral("/v/b.mkv")});
    // Three lists went out but two items are due: a.mp3 from before the stream was opened, then
    // b.mkv, in the order of sending.
    ASSERT_TRUE(waitUntil([&items] { return items.size() == 2; }));
    EXPECT_EQ(items[0].uri(), QUrl::fromLocalFile(QStringLiteral("/m/a.mp3")));
    EXPECT_TRUE(items[0].isAudio());
    EXPECT_EQ(items[1].uri(), QUrl::fromLocalFile(QStringLiteral("/v/b.mkv")));
    EXPECT_FALSE(items[1].isAudio());
}

TEST_F(IntentServiceTest, EveryStreamGetsEveryItem) {
    init();
    const auto first = IntentService::opened();
    const auto second = IntentService::opened();
    int a = 0;
    int b = 0;
    QObject::connect(first.get(), &OpenedItems::itemOpened, [&a](const PlayItem&) { ++a; });
    QObject::connect(second.get(), &OpenedItems::itemOpened, [&b](const PlayItem&) { ++b; });
    host_->forwardFiles({QStringLiteral("/v/b.mkv")});
    // One list was forwarded, so a stream that used the item up would leave the other counter at 0
    // and the wait would fail.
    ASSERT_TRUE(waitUntil([&] { return a == 1 && b == 1; }));
}

// ---- the phone road ------------------------------------------------------------------------

engine::EncodableValue openMap(std::initializer_list<std::pair<const char*, const char*>> entries) {
    engine::EncodableMap map;
    for (const auto& [key, value] : entries) {
        map.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    }
    return map;
}

struct MapCase {
    const char* name;
    // A default-constructed value stands for an open that carries no map at all.
    engine::EncodableValue map;
    const char* uri; // nullptr: no item
    const char* title;
    bool audio;
};

class IntentMapTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(IntentMapTest, MapsAPhoneOpenToAnItem) {
    const auto item = IntentService::itemFrom(GetParam().map);
    if (!GetParam().uri) {
        EXPECT_FALSE(item.has_value());
        return;
    }
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->uri(), QUrl(QString::fromUtf8(GetParam().uri)));
    EXPECT_EQ(item->title(), QString::fromUtf8(GetParam().title));
    EXPECT_EQ(item->isAudio(), GetParam().audio);
}

const MapCase kMapCases[] = {
    {"AddressInASentence",
     openMap({{"text", "watch this https://example.com/live.m3u8 tonight"}, {"title", "Live"}}),
     "https://example.com/live.m3u8", "Live", false},
    {"SchemeInCapitals", openMap({{"text", "see HTTP://Example.com/a.mp4"}}),
     "http://example.com/a.mp4", "a.mp4", false},
    {"TextWithoutAddressIgnoresUri",
     openMap({{"text", "no address here"}, {"uri", "https://example.com/a.mp4"}}), nullptr, nullptr,
     false},
    {"ContentUriAudio", openMap({{"uri", "content://media/external/1"}, {"mime", "audio/mpeg"}}),
     "content://media/external/1", "1", true},
    {"ContentUriVideo", openMap({{"uri", "content://media/external/2"}, {"mime", "video/mp4"}}),
     "content://media/external/2", "2", false},
    {"UriWithoutScheme", openMap({{"uri", "just/a/path.mp4"}}), nullptr, nullptr, false},
    {"EmptyTitleIsNoTitle", openMap({{"uri", "https://example.com/v/clip.mp4"}, {"title", ""}}),
     "https://example.com/v/clip.mp4", "clip.mp4", false},
    {"NoMap", engine::EncodableValue(), nullptr, nullptr, false},
};
INSTANTIATE_TEST_SUITE_P(Maps, IntentMapTest, ::testing::ValuesIn(kMapCases),
                         testing_support::CaseName{});

class IntentPhoneRoadTest : public DesktopMediaTest {
protected:
    // The road is switched after the base set-up, so that nothing there can override it, and
    // before init(), which then runs with the phone road chosen.
    void SetUp() override {
        DesktopMediaTest::SetUp();
        DesktopMedia::setActiveForTesting(false);
        init();
    }
};

TEST_F(IntentPhoneRoadTest, WithoutAnAnswerOnTheIntentChannelThereIsNoLaunchItem) {
    EXPECT_FALSE(runTask(IntentService::takeLaunchMedia()).has_value());
}

TEST_F(IntentPhoneRoadTest, TheLaunchItemComesFromTheIntentChannel) {
    // The channel object is a temporary; the handler stays registered with the messenger under the
    // channel's name until an empty one replaces it.
    engine::MethodChannel(pair_.host(), names::kChannel)
        .setMethodCallHandler([](engine::MethodCall call, engine::MethodResult result) {
            if (call.method == names::kTakeLaunchMedia) {
                result.success(openMap({{"uri", "https://example.com/a.mp4"}, {"title", "A"}}));
            } else {
                result.notImplemented();
            }
        });
    const auto item = runTask(IntentService::takeLaunchMedia());
    // Cleared ahead of the assertions, because a failing ASSERT_TRUE returns from the test at
    // once.
    engine::MethodChannel(pair_.host(), names::kChannel).setMethodCallHandler({});
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->title(), QStringLiteral("A"));
}

TEST_F(IntentPhoneRoadTest, WithoutAnAnswerOnTheEventChannelTheStreamLetsGoOfIt) {
    const auto stream = IntentService::opened();
    QObject::connect(stream.get(), &OpenedItems::itemOpened, [](const PlayItem&) {});
    // "listen" fails (nobody answers it) and the stream then stops taking the channel's
    // messages: a message sent there afterwards finds no handler at all.
    std::optional<engine::BinaryResponse::Status> status;
    // The failure of "listen" comes back through the event loop, so early messages may still meet
    // the stream's handler. Each attempt waits for its reply, which gives the loop time to run,
    // and after 20 attempts the check below fails.
    for (int attempt = 0; attempt < 20 && status != engine::BinaryResponse::Status::MissingHandler;
         ++attempt) {
        // Without this reset the wait would end at once on the previous attempt's status.
        status.reset();
        pair_.host().send(names::kEventChannel,
                          engine::StandardCodec::encodeSuccess(engine::EncodableValue()),
                          [&status](engine::BinaryResponse response) { status = response.status; });
        ASSERT_TRUE(waitUntil([&status] { return status.has_value(); }));
    }
    EXPECT_EQ(status, engine::BinaryResponse::Status::MissingHandler);
}

TEST_F(IntentPhoneRoadTest, EventsOfTheIntentEventChannelBecomeItems) {
    int listens = 0;
    engine::MethodChannel(pair_.host(), names::kEventChannel)
        .setMethodCallHandler([&listens](engine::MethodCall call, engine::MethodResult result) {
            // Other calls on this channel are answered too, but only "listen" is counted.
            listens += call.method == names::kListen ? 1 : 0;
            result.success();
        });
    // Declared outside the block so that the items can be read after the stream is gone.
    QList<PlayItem> items;
    {
        // The stream ends with this block, while the host's handler is still in place to answer
        // whatever its end may send.
        const auto stream = IntentService::opened();
        QObject::connect(stream.get(), &OpenedItems::itemOpened,
                         [&items](const PlayItem& item) { items.append(item); });
        // Events wait until the stream has asked for them; one sent earlier could find no handler
        // and be lost.
        ASSERT_TRUE(waitUntil([&listens] { return listens == 1; }));
        // A plain string is no map and must give no item. It goes first, so the single item
        // awaited below has to come from the map sent after it.
        pair_.host().send(names::kEventChannel, engine::StandardCodec::encodeSuccess(
                                                    engine::EncodableValue(QStringLiteral("x"))));
        pair_.host().send(names::kEventChannel,
                          engine::StandardCodec::encodeSuccess(openMap(
                              {{"uri", "https://example.com/b.mp3"}, {"mime", "audio/mp3"}})));
        ASSERT_TRUE(waitUntil([&items] { return items.size() == 1; }));
    }
    engine::MethodChannel(pair_.host(), names::kEventChannel).setMethodCallHandler({});
    EXPECT_TRUE(items[0].isAudio());
    EXPECT_EQ(items[0].uri(), QUrl(QStringLiteral("https://example.com/b.mp3")));
}

} // namespace
