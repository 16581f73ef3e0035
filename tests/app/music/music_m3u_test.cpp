// M3U song playlists: the text written for a list of songs, the songs found for a text, and a
// round trip through a real file; and the replay-gain factor of a tag text.

#include "app/music/music_controller.h"
#include "app/music/music_m3u.h"

#include "song_fixtures.h"

#include "support/case_name.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace music_test {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(PlaylistToM3u, WritesOneEntryPerSongWithItsDurationAndDisplayName) {
    SongShelf shelf;
    shelf.add({.id = u"/music/tune.mp3"_s, .title = u"Tune"_s, .artist = u"Band"_s, .seconds = 215})
        .add({.id = u"/music/solo.mp3"_s, .title = u"Solo"_s, .seconds = 61})
        // No row: the folder and the file name make the path, the file name the title.
        .add({.id = u"bare"_s,
              .seconds = 5,
              .folder = u"/music/other/"_s,
              .fileTitle = u"bare.mp3"_s,
              .withRow = false})
        // Nothing to make a path of: left out.
        .add({.id = u"empty"_s, .path = u""_s, .fileTitle = u""_s});
    EXPECT_EQ(playlistToM3u(shelf.songs, shelf.infos),
              u"#EXTM3U\n"
              "#EXTINF:215,Band - Tune\n/music/tune.mp3\n"
              "#EXTINF:61,Solo\n/music/solo.mp3\n"
              "#EXTINF:5,bare.mp3\n/music/other/bare.mp3\n"_s);
}

TEST(PlaylistToM3u, KeepsEverySongOneEntryWhateverItsTags) {
    SongShelf shelf;
    shelf
        .add({.id = u"/music/a.mp3"_s,
              .title = u"Line one\nLine two\r\tend"_s,
              .artist = u"Band\u0085"_s,
              .seconds = 10})
        .add({.id = u"/music/b\nc.mp3"_s, .title = u"Broken path"_s})
        .add({.id = u"/music/d.mp3"_s, .title = u"Dee"_s, .seconds = 20});
    EXPECT_EQ(playlistToM3u(shelf.songs, shelf.infos),
              u"#EXTM3U\n"
              "#EXTINF:10,Band  - Line one Line two  end\n/music/a.mp3\n"
              "#EXTINF:20,Dee\n/music/d.mp3\n"_s);
}

// A library for reading: "/music/a b.mp3", a Windows path, a song found by its file name only,
// two songs of one file name, a song without a row (known by its asset's title) and two names
// that only a text kept as written matches.
SongShelf readingLibrary() {
    SongShelf shelf;
    shelf.add({.id = u"/music/a b.mp3"_s})
        .add({.id = u"win"_s, .path = u"C:\\Music\\Song.MP3"_s})
        .add({.id = u"/elsewhere/Found.mp3"_s})
        .add({.id = u"first"_s, .path = u"/x/Same.mp3"_s})
        .add({.id = u"second"_s, .path = u"/y/same.mp3"_s})
        .add({.id = u"rowless"_s, .fileTitle = u"Rowless.ogg"_s, .withRow = false})
        .add({.id = u"/music/100%.mp3"_s})
        .add({.id = u"/music/%FF.mp3"_s});
    return shelf;
}

struct ReadCase {
    const char* name;
    QString text;
    int entries;
    QStringList ids;
};

class SongsInM3u : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SongsInM3u, CountsEveryEntryAndFindsTheLibrarySongs) {
    const ReadCase& c = GetParam();
    const SongShelf library = readingLibrary();
    const M3uSongs found = songsInM3u(c.text, library.songs, library.infos);
    EXPECT_EQ(found.entries, c.entries);
    EXPECT_EQ(found.ids, c.ids);
}

const ReadCase kReads[] = {
    {"FileUrlPercentDecoded", u"file:///music/a%20b.mp3"_s, 1, {u"/music/a b.mp3"_s}},
    {"FileUrlFoundByItsFileName", u"file:///mnt/old/A%20B.MP3"_s, 1, {u"/music/a b.mp3"_s}},
    {"BackslashesOnEitherSide", u"C:\\Music\\Song.MP3\r\nc:/music/song.mp3"_s, 2, {u"win"_s}},
    {"FileNameInAnyCase", u"D:\\backup\\found.MP3"_s, 1, {u"/elsewhere/Found.mp3"_s}},
    {"FirstSongKeepsAFileName", u"/z/SAME.mp3\n/y/same.mp3"_s, 2, {u"first"_s, u"second"_s}},
    {"AssetTitleWithoutARow", u"/any/rowless.ogg"_s, 1, {u"rowless"_s}},
    {"CommentsBlankLinesAndExtinfAreNoEntries",
     u"#EXTM3U\n\n   \n#EXTINF:10,Band - Tune\n# a comment\n\t/music/a b.mp3 \n"_s,
     1,
     {u"/music/a b.mp3"_s}},
    {"ARepeatedEntryCountsButAddsNothing",
     u"/music/a b.mp3\rfile:///music/a%20b.mp3\r\n/nowhere/x.mp3"_s,
     3,
     {u"/music/a b.mp3"_s}},
    // A broken percent sequence or bytes that are not UTF-8 keep the text as written.
    {"BrokenPercentKeptAsWritten",
     u"file:///music/100%.mp3\nfile:///music/%FF.mp3"_s,
     2,
     {u"/music/100%.mp3"_s, u"/music/%FF.mp3"_s}},
    {"EmptyText", u""_s, 0, {}},
};
INSTANTIATE_TEST_SUITE_P(Texts, SongsInM3u, ::testing::ValuesIn(kReads),
                         testing_support::CaseName{});

TEST(M3uFile, ReadsBackTheSongsItWasWrittenFrom) {
    SongShelf shelf;
    shelf.add({.id = u"/music/Ünïcode ♪.mp3"_s, .title = u"Ünïcode"_s, .artist = u"Ä"_s})
        .add({.id = u"/music/two.mp3"_s, .title = u"Two\nlines"_s})
        .add({.id = u"/music/sub/three.flac"_s, .title = u"#3"_s})
        .add({.id = u"/music/two.mp3 copy"_s, .title = u"Copy"_s});
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(u"list.m3u"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(playlistToM3u(shelf.songs, shelf.infos).toUtf8());
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const M3uSongs found = songsInM3u(QString::fromUtf8(file.readAll()), shelf.songs, shelf.infos);
    EXPECT_EQ(found.entries, 4);
    EXPECT_EQ(found.ids, idsOf(shelf.songs));
}

struct GainCase {
    const char* name;
    QString text;
    double factor;
};

class ReplayGainFactor : public ::testing::TestWithParam<GainCase> {};

TEST_P(ReplayGainFactor, IsTenToTheClampedGainOverTwenty) {
    EXPECT_NEAR(MusicController::replayGainFactor(GetParam().text), GetParam().factor, 1e-3);
}

const GainCase kGains[] = {
    {"MinusSixHalves", u"-6.02 dB"_s, 0.5},
    {"PlusNineClampedToSix", u"+9 dB"_s, 1.995},
    {"MinusThirtyClampedToMinusTwentyFour", u"-30.5 dB"_s, 0.0631},
    {"FirstNumberCounts", u"gain 3 dB, peak 0.98"_s, 1.4125},
    {"ZeroIsUnity", u"0.00 dB"_s, 1.0},
    {"NoNumberIsUnity", u"loud"_s, 1.0},
    {"EmptyIsUnity", u""_s, 1.0},
    {"DotWithoutFractionTakesTheWholePart", u"-6. dB"_s, 0.5012},
    {"HugeNumberClamped", QString(400, u'9'), 1.995},
    {"HugeNegativeClamped", u"-"_s + QString(400, u'9'), 0.0631},
};
INSTANTIATE_TEST_SUITE_P(Tags, ReplayGainFactor, ::testing::ValuesIn(kGains),
                         testing_support::CaseName{});

} // namespace
} // namespace music_test
