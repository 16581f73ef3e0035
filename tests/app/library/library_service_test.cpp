// What the library service answers where this build has no phone platform (the neutral values),
// and the phone roads' own rules, driven through answers on the phone channels and a stand-in
// media-library client.

#include "tests/app/library/library_test_fixture.h"

#include "app/library/library_service.h"
#include "app/library/stores/favorites_store.h"
#include "app/library/stores/playlist_store.h"
#include "app/library/stores/recent_store.h"
#include "app/library/stores/video_memory_store.h"
#include "app/library/trash_service.h"
#include "app/network/stream_download.h"
#include "app/platform/phone_channel_names.h"

#include "support/case_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using library_test::LibraryTest;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
namespace pc = phone_channels;

namespace {

// A result in words, so one table holds operations of every result type.
QString said(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
QString said(int value) {
    return QString::number(value);
}
// Only presence is reported, never the value, so T needs no printable form and a table entry can
// expect just "some" or "none".
template <class T> QString said(const std::optional<T>& value) {
    return value ? QStringLiteral("some") : QStringLiteral("none");
}
// An empty list gets a word of its own, so it reads "empty" and not "0 items"; a list of two reads
// "2 items".
template <class T> QString said(const QList<T>& value) {
    return value.isEmpty() ? QStringLiteral("empty") : QStringLiteral("%1 items").arg(value.size());
}

// A well-formed reply of the spectrum channel: four bytes holding 1000 (hex 3e8, high byte first),
// one byte with the band count 2, then one byte per band, so the two left over make exactly one
// frame.
QByteArray spectrumBytes() {
    // 1000 µs frames of two bands, one frame.
    return QByteArray::fromHex("000003e8020a14");
}

// ---- the neutral values on this build -------------------------------------------------------

struct NeutralCase {
    const char* name;
    // Kept as a function because the table is built while tests are being registered, before any
    // fixture's SetUp has run. The service is called only when the test body invokes it, and the
    // result has already been turned into words by said().
    std::function<QString()> call;
    const char* expected;
};

// The cases run on the fixture just as SetUp leaves it: none of them calls usePhoneRoad() or
// registers an answer.
class PhoneOnlyCall : public LibraryTest, public ::testing::WithParamInterface<NeutralCase> {};

TEST_P(PhoneOnlyCall, AnswersItsNeutralValueWhenNobodyAnswersThePhoneChannels) {
    EXPECT_EQ(GetParam().call(), QString::fromUtf8(GetParam().expected));
}

// The lambdas of the table are not fixture members, so they run a task to its end through this
// instead. An exception thrown by the task has to come out of here, since the FetchAllAudioFails
// entry catches it.
template <class T> T finish(QCoro::Task<T> task) {
    return testing_support::runTask(std::move(task));
}

// The neutral value depends on the call: both permission requests count as granted, the level is
// 0, writes and media management are refused, and the trash calls answer with empty lists. A new
// phone-only call needs its own entry here with the answer its callers should see.
INSTANTIATE_TEST_SUITE_P(
    OnThisBuild, PhoneOnlyCall,
    ::testing::Values(
        NeutralCase{"RequestPermission",
                    [] { return said(finish(LibraryService::requestPermission())); }, "true"},
        NeutralCase{"RequestAudioPermission",
                    [] { return said(finish(LibraryService::requestAudioPermission())); }, "true"},
        NeutralCase{"AndroidSdkInt", [] { return said(finish(LibraryService::androidSdkInt())); },
                    "0"},
        NeutralCase{"CanManageMedia", [] { return said(finish(LibraryService::canManageMedia())); },
                    "false"},
        NeutralCase{"RequestManageMedia",
                    [] { return said(finish(LibraryService::requestManageMedia())); }, "false"},
        NeutralCase{"WriteSong",
                    [] {
                        return said(finish(LibraryService::writeSong(
                            QStringLiteral("/m/a.mp3"), QStringLiteral("/tmp/new.mp3"))));
                    },
                    "false"},
        NeutralCase{"RequestSongWrite",
                    [] {
                        return said(
                            finish(LibraryService::requestSongWrite({QStringLiteral("/m/a.mp3")})));
                    },
                    "false"},
        NeutralCase{
            "AudioSpectrum",
            [] { return said(finish(LibraryService::audioSpectrum(QStringLiteral("/m/a.mp3")))); },
            "none"},
        NeutralCase{"UpdateMusicWidget",
                    [] {
                        testing_support::runTask(LibraryService::updateMusicWidget(
                            true, {QStringLiteral("Song"), QStringLiteral("Singer"), true, {}}));
                        // Nothing about the outcome is compared. The fixed word shows only that
                        // the task ran to its end without an exception escaping.
                        return QStringLiteral("ignored");
                    },
                    "ignored"},
        NeutralCase{"FetchAllAudioFails",
                    [] {
                        // Listing songs has no neutral value: it throws, so a caller can tell "no
                        // library" from "no songs". Only this one exception type is caught; any
                        // other leaves the lambda and fails the test.
                        try {
                            finish(LibraryService::fetchAllAudio());
                            return QStringLiteral("answered");
                        } catch (const MediaLibraryUnavailableError&) {
                            return QStringLiteral("unavailable");
                        }
                    },
                    "unavailable"},
        NeutralCase{"TrashedVideos", [] { return said(finish(TrashService::trashed())); }, "empty"},
        NeutralCase{
            "SetTrashed",
            [] { return said(finish(TrashService::setTrashed({QStringLiteral("v1")}, true))); },
            "empty"},
        NeutralCase{
            "DeleteForever",
            [] { return said(finish(TrashService::deleteForever({QStringLiteral("v1")}))); },
            "empty"}),
    testing_support::CaseName{});

TEST_F(LibraryTest, PhoneCallsBeforeStartUpAlsoAnswerTheirNeutralValue) {
    // A different road to the same answers as in the table above: there a messenger exists but
    // nobody replies, here there is none to send through. The reset has to come after SetUp and
    // before the first call.
    DesktopMedia::resetForTesting(); // no messenger at all
    EXPECT_EQ(run(LibraryService::androidSdkInt()), 0);
    EXPECT_FALSE(run(LibraryService::canManageMedia()));
    EXPECT_TRUE(run(TrashService::trashed()).isEmpty());
}

TEST_F(LibraryTest, AnErrorReplyGivesTheNeutralValueToo) {
    usePhoneRoad();
    // Returning nullopt from a handler stands for an error reply. That is not the same as replying
    // with a null EncodableValue, which is a successful answer without content.
    answer(pc::device, pc::sdkIntMethod, [](const EncodableValue&) { return std::nullopt; });
    answer(pc::files, pc::mediaSizesMethod, [](const EncodableValue&) { return std::nullopt; });
    answer(pc::frames, pc::albumArtMethod, [](const EncodableValue&) { return std::nullopt; });
    EXPECT_EQ(run(LibraryService::androidSdkInt()), 0);
    EXPECT_TRUE(run(LibraryService::fetchVideoSizes()).isEmpty());
    EXPECT_FALSE(run(LibraryService::albumArt(QStringLiteral("7"), 300)));
    // Three recorded calls prove that every request reached its channel, so the neutral values
    // above come from the error replies and not from a road that skipped the phone.
    EXPECT_EQ(calls().size(), 3u);
}

// ---- phone roads --------------------------------------------------------------------------

TEST_F(LibraryTest, PhoneRoadAsksTheMediaLibraryClientAndFailsWithoutOne) {
    usePhoneRoad();
    // With the phone road on and no client set, even the permission request throws, whereas on the
    // plain build it simply answers true.
    EXPECT_THROW(run(LibraryService::requestPermission()), MediaLibraryUnavailableError);
    EXPECT_THROW(run(LibraryService::fetchAllVideos()), MediaLibraryUnavailableError);
    library_test::FakeMediaLibraryClient client;
    // A client that denies access is an ordinary outcome, unlike a missing client: the request
    // answers false and the listing is empty, without an exception.
    client.access = false;
    // The client is a local variable handed over by address, so it must outlive every service call
    // made in this test.
    MediaLibraryClient::setInstance(&client);
    EXPECT_FALSE(run(LibraryService::requestAudioPermission()));
    EXPECT_TRUE(run(LibraryService::fetchAllVideos()).isEmpty());
}

TEST_F(LibraryTest, PhoneRoadListsTheAllVideosFolderAndTheOthers) {
    usePhoneRoad();
    library_test::FakeMediaLibraryClient client;
    client.allFolders = {library_test::countingFolder(QStringLiteral("all"),
                                                      {QStringLiteral("1"), QStringLiteral("2")})};
    // This folder has no assets, yet it must still be listed below.
    client.otherFolders = {library_test::countingFolder(QStringLiteral("Camera"), {})};
    MediaLibraryClient::setInstance(&client);
    QStringList ids;
    for (const auto& asset : run(LibraryService::fetchAllVideos())) {
        ids.append(asset->id);
    }
    // The order matters here: the videos come back in the order in which the folder holds them.
    EXPECT_THAT(ids, ElementsAre(u"1", u"2"));
    const auto folders = run(LibraryService::fetchFolders());
    // Exactly one folder is expected: the one holding all videos is left out of the folder list,
    // and the empty "Camera" folder is kept.
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders.first()->id, QStringLiteral("Camera"));
}

// The titles b, C, a are compared as b, c, a, which gives a, b, C. Comparing them as written would
// put the capital first, because "C" (0x43) comes before "a" (0x61).
TEST_F(LibraryTest, PhoneRoadSortsTheSongsOfTheAllAudioFolderByLowerCasedTitle) {
    usePhoneRoad();
    library_test::FakeMediaLibraryClient client;
    auto all = library_test::countingFolder(
        QStringLiteral("all"), {QStringLiteral("b"), QStringLiteral("C"), QStringLiteral("a")});
    client.allFolders = {all};
    MediaLibraryClient::setInstance(&client);
    QStringList ids;
    for (const auto& asset : run(LibraryService::fetchAllAudio())) {
        ids.append(asset->id);
    }
    EXPECT_THAT(ids, ElementsAre(u"a", u"b", u"C"));
    // The service reaches the client through a pointer, so this change shows at once. A client
    // without an all-audio folder gives an empty list; only a missing client throws.
    client.allFolders.clear();
    EXPECT_TRUE(run(LibraryService::fetchAllAudio()).isEmpty());
}

TEST_F(LibraryTest, HiddenAssetIdsOfNoHiddenFolderReadNoFolder) {
    auto folder = library_test::countingFolder(QStringLiteral("/v/a"), {QStringLiteral("x")});
    EXPECT_TRUE(run(LibraryService::fetchHiddenAssetIds({folder}, {})).isEmpty());
    // Neither counter can go below zero, so a sum of 0 proves that both are 0: with nothing
    // hidden, no folder is queried at all.
    EXPECT_EQ(folder->countCalls + folder->assetCalls, 0);
}

// A hidden path that matches none of the given folders is ignored, and the folders that do not
// match are not even counted.
TEST_F(LibraryTest, HiddenAssetIdsOfUnknownFoldersAreNone) {
    auto folder = library_test::countingFolder(QStringLiteral("/v/a"), {QStringLiteral("x")});
    EXPECT_TRUE(
        run(LibraryService::fetchHiddenAssetIds({folder}, {QStringLiteral("/v/gone")})).isEmpty());
    EXPECT_EQ(folder->countCalls, 0);
}

TEST_F(LibraryTest, HiddenAssetIdsAreEveryAssetOfTheHiddenFolders) {
    auto shown = library_test::countingFolder(QStringLiteral("/v/a"), {QStringLiteral("1")});
    auto hidden = library_test::countingFolder(QStringLiteral("/v/b"),
                                               {QStringLiteral("2"), QStringLiteral("3")});
    auto empty = library_test::countingFolder(QStringLiteral("/v/c"), {});
    // Folders are matched by id. "/v/a" is not hidden and is never touched, "/v/b" contributes 2
    // and 3, and "/v/c" is counted, found to be empty and left at that.
    const auto ids = run(LibraryService::fetchHiddenAssetIds(
        {shown, hidden, empty}, {QStringLiteral("/v/b"), QStringLiteral("/v/c")}));
    // The ids are a set for the caller, so no order is promised and none is checked.
    EXPECT_THAT(ids, UnorderedElementsAre(u"2", u"3"));
    EXPECT_EQ(shown->countCalls, 0);
    // A folder without assets is never asked for a range.
    EXPECT_EQ(empty->countCalls, 1);
    EXPECT_EQ(empty->assetCalls, 0);
}

TEST_F(LibraryTest, PhoneSizesAreAMapOfTextToIntegerOrNothing) {
    usePhoneRoad();
    // The two values arrive in different widths: 500 as a plain int and 2^40 (1,099,511,627,776)
    // as a 64-bit integer, which would not fit in 32 bits. Both must be read as qint64.
    answerValue(
        pc::files, pc::mediaSizesMethod,
        EncodableMap{{QStringLiteral("1"), 500}, {QStringLiteral("2"), std::int64_t{1} << 40}});
    const auto sizes = run(LibraryService::fetchVideoSizes());
    EXPECT_EQ(sizes.value(QStringLiteral("1")), 500);
    EXPECT_EQ(sizes.value(QStringLiteral("2")), qint64{1} << 40);
    // Answering the same method again replaces the earlier reply. One value of the wrong type
    // spoils the whole map, so the good entry for "1" is not kept either.
    answerValue(
        pc::files, pc::mediaSizesMethod,
        EncodableMap{{QStringLiteral("1"), 500}, {QStringLiteral("2"), QStringLiteral("x")}});
    EXPECT_TRUE(run(LibraryService::fetchVideoSizes()).isEmpty());
}

// One reply of the files channel to a write request for the songs "a" and "b", and whether it
// counts as consent.
struct SongWriteCase {
    const char* name;
    EncodableValue reply;
    bool allowed;
};

class SongWriteRequest : public LibraryTest, public ::testing::WithParamInterface<SongWriteCase> {};

TEST_P(SongWriteRequest, IsAllowedOnlyWhenEveryIdCameBack) {
    usePhoneRoad();
    answerValue(pc::files, pc::requestSongWriteMethod, GetParam().reply);
    // Every case asks for the same two ids; only the reply changes.
    EXPECT_EQ(run(LibraryService::requestSongWrite({QStringLiteral("a"), QStringLiteral("b")})),
              GetParam().allowed);
    ASSERT_EQ(calls().size(), 1u);
    const EncodableValue* ids = calls().front().arguments.asMap()->find(pc::idsKey);
    // This must stop the test, because the next line dereferences the pointer.
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(*ids, EncodableValue(EncodableList{QStringLiteral("a"), QStringLiteral("b")}));
}

// The order of the returned ids is free: [b, a] covers the request for [a, b]. A partial list, a
// list with an element that is not text, a bare true and a null all mean no, so a reply that is
// not understood never counts as permission.
INSTANTIATE_TEST_SUITE_P(
    Replies, SongWriteRequest,
    ::testing::Values(SongWriteCase{"Both", EncodableList{QStringLiteral("b"), QStringLiteral("a")},
                                    true},
                      SongWriteCase{"OneMissing", EncodableList{QStringLiteral("a")}, false},
                      SongWriteCase{"NotTexts", EncodableList{QStringLiteral("a"), 2}, false},
                      SongWriteCase{"NoList", EncodableValue(true), false},
                      SongWriteCase{"Null", EncodableValue(), false}),
    testing_support::CaseName{});

TEST_F(LibraryTest, PhoneSongWriteSendsTheIdAsAListWithTheSource) {
    usePhoneRoad();
    answerValue(pc::files, pc::writeSongMethod, true);
    EXPECT_TRUE(run(LibraryService::writeSong(QStringLiteral("9"), QStringLiteral("/tmp/t.mp3"))));
    const EncodableMap& arguments = *calls().front().arguments.asMap();
    // Even a single song travels as a list under the ids key, the same shape that the write
    // request uses.
    EXPECT_EQ(*arguments.find(pc::idsKey), EncodableValue(EncodableList{QStringLiteral("9")}));
    EXPECT_EQ(*arguments.find(pc::sourceKey), EncodableValue(QStringLiteral("/tmp/t.mp3")));
}

TEST_F(LibraryTest, PhoneFramesGiveAlbumArtAndParsedSpectra) {
    usePhoneRoad();
    answerValue(pc::frames, pc::albumArtMethod, QByteArray("jpeg"));
    // The path chooses the reply: "/good" gets the well-formed spectrum, and any other path gets
    // four bytes, which end before the band count.
    answer(pc::frames, pc::audioSpectrumMethod, [](const EncodableValue& arguments) {
        const QString* path = arguments.asMap()->find(pc::pathKey)->asString();
        return std::optional<EncodableValue>(*path == u"/good" ? spectrumBytes()
                                                               : QByteArray::fromHex("00000000"));
    });
    // The art bytes come back unchanged. The requested size travels with the id, as the recorded
    // arguments checked next show.
    EXPECT_EQ(run(LibraryService::albumArt(QStringLiteral("7"), 720)), QByteArray("jpeg"));
    const EncodableMap& art = *calls().front().arguments.asMap();
    EXPECT_EQ(*art.find(pc::idKey), EncodableValue(QStringLiteral("7")));
    EXPECT_EQ(*art.find(pc::sizeKey), EncodableValue(720));
    const auto spectrum = run(LibraryService::audioSpectrum(QStringLiteral("/good")));
    // The spectrum is dereferenced on the next line, so an absent one has to end the test here.
    ASSERT_TRUE(spectrum);
    EXPECT_EQ(spectrum->bands(), 2);
    // A reply that cannot be parsed gives no spectrum, just as no reply does, and does not throw.
    EXPECT_FALSE(run(LibraryService::audioSpectrum(QStringLiteral("/bad"))));
}

TEST_F(LibraryTest, PhoneMusicWidgetSendsEveryMemberWithItsDefaults) {
    usePhoneRoad();
    // The phone answers this call with a null, which must be accepted as success.
    answerValue(pc::device, pc::updateMusicWidgetMethod, EncodableValue());
    run(LibraryService::updateMusicWidget(false));
    ASSERT_EQ(calls().size(), 1u);
    const EncodableMap& widget = *calls().front().arguments.asMap();
    // A missing text is sent as an explicit null under its key, not left out. Dereferencing the
    // result of find() relies on the key being there.
    EXPECT_TRUE(widget.find(pc::titleKey)->isNull());
    EXPECT_TRUE(widget.find(pc::artistKey)->isNull());
    EXPECT_TRUE(widget.find(pc::artKey)->isNull());
    EXPECT_EQ(*widget.find(pc::playingKey), EncodableValue(false));
    EXPECT_EQ(*widget.find(pc::artChangedKey), EncodableValue(false));
}

// ---- song rows and the songs built from them -----------------------------------------------

EncodableList row(std::initializer_list<const char*> items) {
    EncodableList list;
    for (const char* item : items) {
        // A null pointer becomes a null value and still takes up its place. Rows are read by
        // position, so dropping it would shift every later item by one.
        list.emplace_back(item ? EncodableValue(QString::fromUtf8(item)) : EncodableValue());
    }
    return list;
}

// The parts of a song row that decide whether it becomes a song, with the item numbers counted
// from 0, and what the song should then hold.
struct SongRowCase {
    const char* name;
    const char* path;         // item 6
    const char* durationMs;   // item 9
    const char* fileName;     // item 10
    const char* relativePath; // item 11
    bool kept;
    // This and the folder are read only for rows that are kept, so the skipped cases leave them at
    // their defaults.
    qint64 seconds = 0;
    std::optional<QString> folder = std::nullopt;
};

class PhoneSongRow : public LibraryTest, public ::testing::WithParamInterface<SongRowCase> {};

TEST_P(PhoneSongRow, BecomesASongWhenItHasAFileNameAndADuration) {
    usePhoneRoad();
    const SongRowCase& c = GetParam();
    // The map's key becomes the id of the song; the row itself carries no separate check for it.
    LibraryService::AudioInfoMap infos;
    infos.insert(
        QStringLiteral("42"),
        AudioInfo::fromList(row({"Singer", "Album", "k", "1003", "1700000000", "0", c.path, "Title",
                                 "Pop", c.durationMs, c.fileName, c.relativePath, "audio/mpeg"})));
    const auto songs = LibraryService::songsFrom(infos);
    ASSERT_EQ(songs.size(), c.kept ? 1 : 0);
    // A skipped row leaves the list empty, so there is no first song to look at.
    if (!c.kept) {
        return;
    }
    const MediaAsset& song = *songs.first();
    EXPECT_EQ(song.id, QStringLiteral("42"));
    EXPECT_EQ(song.kind, MediaKind::Audio);
    EXPECT_EQ(song.width, 0);
    EXPECT_EQ(song.height, 0);
    // The song's title is the file name (item 10), not the "Title" text that the row carries as
    // item 7.
    EXPECT_EQ(song.title, QString::fromUtf8(c.fileName));
    EXPECT_EQ(song.durationSeconds, c.seconds);
    EXPECT_EQ(song.createdSeconds, 1700000000);
    EXPECT_EQ(song.relativePath, c.folder);
    EXPECT_EQ(song.mimeType, QStringLiteral("audio/mpeg"));
}

// Milliseconds are rounded to the nearest second: 1499 gives 1 and 1500 gives 2. Without a given
// folder it is cut from the path up to and including the last slash, so "/Music/a/s.mp3" gives
// "/Music/a/". A path with its only slash in front, or with none, gives no folder. The text
// "<unknown>" counts as a missing file name.
INSTANTIATE_TEST_SUITE_P(
    Rows, PhoneSongRow,
    ::testing::Values(
        SongRowCase{"JustUnderAHalfRoundsDown", "/Music/a/s.mp3", "1499", "s.mp3", nullptr, true, 1,
                    QStringLiteral("/Music/a/")},
        SongRowCase{"AHalfRoundsUp", "/Music/a/s.mp3", "1500", "s.mp3", nullptr, true, 2,
                    QStringLiteral("/Music/a/")},
        SongRowCase{"GivenFolderWins", "/Music/a/s.mp3", "60000", "s.mp3", "Music/a/", true, 60,
                    QStringLiteral("Music/a/")},
        SongRowCase{"OnlySlashFirstGivesNoFolder", "/s.mp3", "1000", "s.mp3", nullptr, true, 1,
                    std::nullopt},
        SongRowCase{"NoSlashGivesNoFolder", "s.mp3", "1000", "s.mp3", nullptr, true, 1,
                    std::nullopt},
        SongRowCase{"NoFileNameIsSkipped", "/Music/s.mp3", "1000", nullptr, nullptr, false},
        SongRowCase{"NoDurationIsSkipped", "/Music/s.mp3", nullptr, "s.mp3", nullptr, false},
        SongRowCase{"UnknownFileNameIsSkipped", "/Music/s.mp3", "1000", "<unknown>", nullptr,
                    false}),
    testing_support::CaseName{});

TEST_F(LibraryTest, PhoneRowsComeFromTheFilesChannelOrNotAtAll) {
    usePhoneRoad();
    // Rows may be shorter than the full thirteen items: "Bob" alone is enough for an artist, and
    // the rest is simply missing.
    answerValue(pc::files, pc::audioInfoMethod,
                EncodableMap{{QStringLiteral("1"), row({"Ann", "Blue"})},
                             {QStringLiteral("2"), row({"Bob"})}});
    const auto infos = run(LibraryService::fetchAudioInfo());
    ASSERT_EQ(infos.size(), 2);
    EXPECT_EQ(infos.value(QStringLiteral("1")).album, QStringLiteral("Blue"));
    EXPECT_EQ(infos.value(QStringLiteral("2")).artist, QStringLiteral("Bob"));
    // The value 5 is no row, and it discards the whole reply, including the good row for "Ann".
    answerValue(pc::files, pc::audioInfoMethod,
                EncodableMap{{QStringLiteral("1"), row({"Ann"})}, {QStringLiteral("2"), 5}});
    EXPECT_TRUE(run(LibraryService::fetchAudioInfo()).isEmpty());
}

// ---- deletion on the phone roads -------------------------------------------------------------

class PhoneDeletionTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        // The base SetUp has to come first, as the phone road and the stores are set up on top of
        // it. Both videos start out as favourites and as recently opened, so each test can see
        // which store forgot which id.
        usePhoneRoad();
        run(FavoritesStore::addAll({QStringLiteral("a"), QStringLiteral("b")}));
        run(RecentStore::recordOpened(QStringLiteral("a"), QStringLiteral("A")));
        run(RecentStore::recordOpened(QStringLiteral("b"), QStringLiteral("B")));
        MediaLibraryClient::setInstance(&client_);
    }

    static QStringList recentIds() {
        QStringList ids;
        for (const auto& entry : RecentStore::all()) {
            ids.append(entry.assetId);
        }
        return ids;
    }

    // As a member, the client lives until after TearDown, so the address given out in SetUp stays
    // valid for the whole test.
    library_test::FakeMediaLibraryClient client_;
};

TEST_F(PhoneDeletionTest, FromLevelThirtyVideosGoToTheTrashAndOnlyRecentsForgetThem) {
    answerValue(pc::device, pc::sdkIntMethod, 30);
    // The phone confirms only "a" although two videos were sent. The result and the clean-up of
    // the recent list follow the confirmed ids, not the requested ones.
    answerValue(pc::files, pc::setTrashedMethod, EncodableList{QStringLiteral("a")});
    EXPECT_THAT(run(LibraryService::deleteVideos({QStringLiteral("a"), QStringLiteral("b")})),
                ElementsAre(u"a"));
    EXPECT_THAT(recentIds(), ElementsAre(u"b"));
    // Going to the trash is not a final deletion: "a" stays a favourite, unlike in the next test.
    EXPECT_THAT(FavoritesStore::all(), ElementsAre(u"a", u"b"));
    EXPECT_TRUE(client_.deleteCalls.isEmpty());
    // Asking for the level is recorded as a call too, so the trash request is the last call and
    // not the first.
    const EncodableMap& arguments = *calls().back().arguments.asMap();
    EXPECT_EQ(*arguments.find(pc::trashedKey), EncodableValue(true));
}

TEST_F(PhoneDeletionTest, BelowLevelThirtyTheClientDeletesAndEveryStoreForgets) {
    // 29 is the last level on the old road, and 30 in the test above is the first on the new one;
    // together they pin the boundary.
    answerValue(pc::device, pc::sdkIntMethod, 29);
    // The client deletes only "b", so "a" must survive in both stores.
    client_.deletable = {QStringLiteral("b")};
    EXPECT_THAT(run(LibraryService::deleteVideos({QStringLiteral("a"), QStringLiteral("b")})),
                ElementsAre(u"b"));
    EXPECT_THAT(recentIds(), ElementsAre(u"a"));
    EXPECT_THAT(FavoritesStore::all(), ElementsAre(u"a"));
}

TEST_F(PhoneDeletionTest, SongsFromLevelThirtyGoThroughTheFilesChannel) {
    answerValue(pc::device, pc::sdkIntMethod, 33);
    // Again a partial reply: "s2" was asked for but not confirmed, so it is missing from the
    // result.
    answerValue(pc::files, pc::deleteSongsMethod, EncodableList{QStringLiteral("s1")});
    EXPECT_THAT(run(LibraryService::deleteSongs({QStringLiteral("s1"), QStringLiteral("s2")})),
                ElementsAre(u"s1"));
    EXPECT_TRUE(client_.deleteCalls.isEmpty());
    // Songs are not the video stores' business.
    EXPECT_THAT(FavoritesStore::all(), ElementsAre(u"a", u"b"));
}

TEST_F(PhoneDeletionTest, SongsBelowLevelThirtyGoToTheClient) {
    // No level is answered here, so it falls back to the neutral 0, which counts as below thirty
    // and selects the client.
    client_.deletable = {QStringLiteral("s2")};
    EXPECT_THAT(run(LibraryService::deleteSongs({QStringLiteral("s1"), QStringLiteral("s2")})),
                ElementsAre(u"s2"));
    // Both songs go to the client in a single request, not one each.
    ASSERT_EQ(client_.deleteCalls.size(), 1);
}

} // namespace

// ---- opening elsewhere ---------------------------------------------------------------------

struct OpenCase {
    const char* name;
    // An address, or a path under the test's folder for a file URL (starting with "/").
    const char* address;
    // Stands for two things at once: the answer of the service and whether the launcher saw the
    // address.
    bool handedOn;
};

class OpenElsewhere : public LibraryTest, public ::testing::WithParamInterface<OpenCase> {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        // An ASSERT inside the lambda leaves only the lambda, so SetUp would go on after a failed
        // open, with the failure recorded. The file is closed when the lambda ends, before
        // anything reads it.
        const auto write = [this](const char* name, const QByteArray& content) {
            QFile file(folder_.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
        // Plain text is enough here: this file is expected to be handed on, so its name decides
        // and not its content.
        write("clip.mp4", "not really a video, but named like one");
        write("song.flac", "fLaC");
        write("run.desktop", "[Desktop Entry]\nExec=sh -c true\n");
        write("run.sh", "#!/bin/sh\n");
        // A directory with a video's ending, to show that the name alone is not enough and a real
        // file is needed.
        QDir(folder_.path()).mkdir(QStringLiteral("folder.mp4"));
        // The first argument is the existing file and the second is the link to create. The two
        // links differ in what they point to: link.mkv leads to a video and is handed on, while
        // trap.mp4 leads to a desktop entry and is refused, so the target decides.
        QFile::link(folder_.filePath(QStringLiteral("clip.mp4")),
                    folder_.filePath(QStringLiteral("link.mkv")));
        QFile::link(folder_.filePath(QStringLiteral("run.desktop")),
                    folder_.filePath(QStringLiteral("trap.mp4")));
        // Takes the place of the real launcher, so no program is started. It always reports
        // success, which means that a false from the service can only come from its own refusal.
        UrlLauncher::setOpenerForTesting([this](const QUrl& url) {
            opened_.append(url);
            return true;
        });
    }

    QUrl url() const {
        const QString address = QString::fromUtf8(GetParam().address);
        return address.startsWith(u'/') ? QUrl::fromLocalFile(folder_.path() + address)
                                        : QUrl(address);
    }

    // Deletes itself and its files when the fixture is destroyed.
    QTemporaryDir folder_;
    QList<QUrl> opened_;
};

TEST_P(OpenElsewhere, HandsOnlyStreamsAndMediaFilesToTheLauncher) {
    EXPECT_EQ(run(LibraryService::openUrlExternally(url())), GetParam().handedOn);
    // An accepted address arrives exactly once and unchanged, so a link is passed on as the link
    // and not as its target. A refused one never reaches the launcher.
    EXPECT_EQ(opened_, GetParam().handedOn ? QList<QUrl>{url()} : QList<QUrl>{});
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, OpenElsewhere,
    ::testing::Values(
        OpenCase{"Https", "https://example.org/a.mp4", true},
        OpenCase{"Rtsp", "rtsp://camera.local/live", true},
        OpenCase{"HttpWithoutHost", "http:///a.mp4", false},
        OpenCase{"OtherScheme", "smb://host/share/a.mp4", false},
        OpenCase{"Script", "javascript:alert(1)", false}, OpenCase{"VideoFile", "/clip.mp4", true},
        OpenCase{"AudioFile", "/song.flac", true}, OpenCase{"DesktopEntry", "/run.desktop", false},
        OpenCase{"ShellScript", "/run.sh", false}, OpenCase{"MissingFile", "/gone.mp4", false},
        OpenCase{"FolderNamedLikeAVideo", "/folder.mp4", false},
        OpenCase{"LinkToAVideo", "/link.mkv", true},
        OpenCase{"VideoNamedLinkToADesktopEntry", "/trap.mp4", false},
        OpenCase{"FileOnAnotherHost", "file://server/clip.mp4", false}),
    testing_support::CaseName{});

TEST_F(LibraryTest, OpeningAnAssetWithoutAnAddressIsRefused) {
    bool asked = false;
    // The assignment also supplies the return value true, so if the opener were ever asked, both
    // expectations below would fail.
    UrlLauncher::setOpenerForTesting([&](const QUrl&) { return asked = true; });
    EXPECT_FALSE(run(LibraryService::openExternally(library_test::stubAsset(QStringLiteral("x")))));
    EXPECT_FALSE(asked);
}
