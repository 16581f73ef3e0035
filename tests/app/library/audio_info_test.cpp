/*
 * Checks how an AudioInfo is filled from its two sources, a row of values read by position and a
 * desktop asset with its probe details, and how isRecording() reaches its answer. The list tests
 * build their input with row() and compare the fields that AudioInfo::fromList returns. The
 * desktop tests make an asset with song(), put the tags under test in its details and read the
 * result of desktopAudioInfo. Where one rule has several boundaries, a table of named cases feeds
 * a parameterised test.
 */
#include "app/media/audio_info.h"

#include "app/library/scan/desktop_asset.h"
#include "app/library/scan/desktop_audio_info.h"

#include "support/case_name.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// Test cases print as their name (in test listings and failure messages).
template <typename Case>
requires requires(const Case& c) {
    c.name;
}
// GoogleTest finds this overload through the namespace of the case type, so it has to stay in the
// same namespace as the case structs. The constraint keeps it away from types without a name
// member, which print in GoogleTest's usual way.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Makes every item text, in the given order, because fromList goes by position. A test that needs
// an item of another type appends it afterwards.
engine::EncodableList row(std::initializer_list<const char*> items) {
    engine::EncodableList list;
    for (const char* item : items) {
        list.emplace_back(QString::fromUtf8(item));
    }
    return list;
}

// Positions 0 to 4 are artist, album, album key, track and date, the last two as text holding
// numbers. The row ends there, so the later fields have to stay at their empty defaults instead of
// being read past the end.
TEST(AudioInfoFromList, AFiveItemRowFillsItsFiveFieldsOnly) {
    const AudioInfo info =
        AudioInfo::fromList(row({"Artist", "Album", "key", "2007", "1700000000"}));
    EXPECT_EQ(info.artist, QStringLiteral("Artist"));
    EXPECT_EQ(info.album, QStringLiteral("Album"));
    EXPECT_EQ(info.albumKey, QStringLiteral("key"));
    EXPECT_EQ(info.track, 2007);
    EXPECT_EQ(info.dateAdded, QDateTime::fromSecsSinceEpoch(1700000000));
    EXPECT_FALSE(info.recordingFlag);
    EXPECT_EQ(info.path, std::nullopt);
    EXPECT_EQ(info.title, std::nullopt);
    EXPECT_EQ(info.duration, std::nullopt);
    EXPECT_EQ(info.mimeType, std::nullopt);
}

TEST(AudioInfoFromList, AFullRowFillsEveryField) {
    // Position 5 is the recording flag as "1"; then come path, title, genre, duration in
    // milliseconds, file name, relative path and MIME type, up to position 12.
    const AudioInfo info =
        AudioInfo::fromList(row({"A", "B", "k", "3", "10", "1", "/m/x/s.mp3", "T", "Rock", "1500",
                                 "s.mp3", "m/x/", "audio/mpeg"}));
    EXPECT_TRUE(info.recordingFlag);
    EXPECT_EQ(info.path, QStringLiteral("/m/x/s.mp3"));
    EXPECT_EQ(info.title, QStringLiteral("T"));
    EXPECT_EQ(info.genre, QStringLiteral("Rock"));
    EXPECT_EQ(info.duration, std::chrono::milliseconds(1500));
    EXPECT_EQ(info.fileName, QStringLiteral("s.mp3"));
    EXPECT_EQ(info.relativePath, QStringLiteral("m/x/"));
    EXPECT_EQ(info.mimeType, QStringLiteral("audio/mpeg"));
}

TEST(AudioInfoFromList, UnknownEmptyAndNonTextItemsCountAsAbsent) {
    // Each item is unusable in its own way: the placeholder and the empty text give no value, "x"
    // is no number and leaves the track at 0, a date of "0" is no date, and "yes" does not set the
    // flag.
    engine::EncodableList items = row({"<unknown>", "", "key", "x", "0", "yes"});
    items.emplace_back(engine::EncodableValue::integer(7)); // path as a number
    const AudioInfo info = AudioInfo::fromList(items);
    EXPECT_EQ(info.artist, std::nullopt);
    EXPECT_EQ(info.album, std::nullopt);
    EXPECT_EQ(info.track, 0);
    EXPECT_EQ(info.dateAdded, std::nullopt);
    EXPECT_FALSE(info.recordingFlag);
    EXPECT_EQ(info.path, std::nullopt);
}

// The third argument is a time in milliseconds. Its extra 500 ms let the dateAdded check show that
// the date is cut to whole seconds.
DesktopAssetPtr song(const QString& path, ProbeDetails details) {
    return DesktopAsset::fromDetails(path, 10, 1700000000500, details, true);
}

TEST(AudioInfoFromDesktop, TakesTagsTrimmedAndBuildsTheAlbumKey) {
    const auto asset = song(QStringLiteral("/m/Album/03 song.mp3"),
                            {{QStringLiteral("title"), QStringLiteral("  Song  ")},
                             {QStringLiteral("album"), QStringLiteral("Blue Album")},
                             {QStringLiteral("albumArtist"), QStringLiteral("The Band")},
                             {QStringLiteral("genre"), QStringLiteral("Pop")},
                             {QStringLiteral("duration"), qlonglong(183456)}});
    const AudioInfo info = desktopAudioInfo(*asset);
    EXPECT_EQ(info.title, QStringLiteral("Song"));
    EXPECT_EQ(info.artist, QStringLiteral("The Band")); // no artist: the album artist
    EXPECT_EQ(info.album, QStringLiteral("Blue Album"));
    // The key is "pc:", the album artist, a bar and the album, both parts in lower case.
    EXPECT_EQ(info.albumKey, QStringLiteral("pc:the band|blue album"));
    EXPECT_EQ(info.genre, QStringLiteral("Pop"));
    EXPECT_EQ(info.duration, std::chrono::milliseconds(183456));
    EXPECT_EQ(info.path, QStringLiteral("/m/Album/03 song.mp3"));
    EXPECT_EQ(info.fileName, QStringLiteral("03 song.mp3"));
    // For a desktop file this is the whole folder path with its closing slash, not a path relative
    // to some root.
    EXPECT_EQ(info.relativePath, QStringLiteral("/m/Album/"));
    EXPECT_EQ(info.mimeType, QStringLiteral("audio/mpeg"));
    EXPECT_EQ(info.dateAdded, QDateTime::fromSecsSinceEpoch(1700000000));
    EXPECT_FALSE(info.recordingFlag);
}

// The key takes its first part from the album artist alone: the artist "Solo" does not stand in
// for it, so the part before the bar stays empty. Without an album there is no key at all, while a
// missing duration reads as zero and not as absent.
TEST(AudioInfoFromDesktop, AnAlbumWithoutAlbumArtistHasAnEmptyArtistPartAndNoAlbumNoKey) {
    const auto withAlbum =
        song(QStringLiteral("/m/a.mp3"), {{QStringLiteral("album"), QStringLiteral("LP")},
                                          {QStringLiteral("artist"), QStringLiteral("Solo")}});
    EXPECT_EQ(desktopAudioInfo(*withAlbum).albumKey, QStringLiteral("pc:|lp"));
    EXPECT_EQ(desktopAudioInfo(*withAlbum).artist, QStringLiteral("Solo"));
    const auto without = song(QStringLiteral("/m/a.mp3"), {});
    EXPECT_EQ(desktopAudioInfo(*without).albumKey, std::nullopt);
    EXPECT_EQ(desktopAudioInfo(*without).duration, std::chrono::milliseconds(0));
}

// A pair of tag values and the number they combine to. An invalid QVariant stands for a tag the
// file does not have.
struct TrackCase {
    const char* name;
    QVariant disc;
    QVariant track;
    qint64 expected;
};

class AudioInfoTrackTest : public ::testing::TestWithParam<TrackCase> {};

TEST_P(AudioInfoTrackTest, CombinesDiscAndTrackNumber) {
    ProbeDetails details;
    // Leaves the key out of the details altogether, so that the missing tag is tested and not a
    // key with an invalid value.
    if (GetParam().disc.isValid()) {
        details.insert(QStringLiteral("disc"), GetParam().disc);
    }
    if (GetParam().track.isValid()) {
        details.insert(QStringLiteral("track"), GetParam().track);
    }
    EXPECT_EQ(desktopAudioInfo(*song(QStringLiteral("/m/a.mp3"), details)).track,
              GetParam().expected);
}

// The result is disc * 1000 + track: "2/3" with 7 gives 2 * 1000 + 7 = 2007, and "CD 2" with 1
// gives 2001, since the first digits in the disc text count. A track of 5.9 is cut to 5, and a
// track given as text counts as 0, which leaves 1 * 1000. A disc number too large to use adds
// nothing, so 9 stays 9.
const TrackCase kTrackCases[] = {
    {"DiscOfCount", QStringLiteral("2/3"), qlonglong(7), 2007},
    {"NeitherKnown", QVariant(), QVariant(), 0},
    {"DiscWithoutDigits", QStringLiteral("A"), qlonglong(4), 4},
    {"DigitsAfterText", QStringLiteral("CD 2"), qlonglong(1), 2001},
    {"TrackWithFraction", QVariant(), 5.9, 5},
    {"TrackAsTextCountsAsAbsent", QStringLiteral("1"), QStringLiteral("3/12"), 1000},
    {"HugeDiscKeepsTheTrack", QStringLiteral("99999999999999999"), qlonglong(9), 9},
};
INSTANTIATE_TEST_SUITE_P(Tracks, AudioInfoTrackTest, ::testing::ValuesIn(kTrackCases),
                         testing_support::CaseName{});

struct TitleCase {
    const char* name;
    const char* path;
    const char* title;
};

class AudioInfoTitleTest : public ::testing::TestWithParam<TitleCase> {};

// A title of spaces is empty after trimming, so the file name takes over. The cut is at the last
// dot, which keeps the inner dots of "live.at.home"; a dot at the very start begins no extension,
// so ".mp3" stays whole.
TEST_P(AudioInfoTitleTest, WithoutATitleTagTheFileNameLosesItsLastExtension) {
    const auto asset = song(QString::fromUtf8(GetParam().path),
                            {{QStringLiteral("title"), QStringLiteral("   ")}});
    EXPECT_EQ(desktopAudioInfo(*asset).title, QString::fromUtf8(GetParam().title));
}

const TitleCase kTitleCases[] = {
    {"TwoDots", "/m/live.at.home.mp3", "live.at.home"},
    {"OnlyALeadingDot", "/m/.mp3", ".mp3"},
    {"Plain", "/m/track.flac", "track"},
};
INSTANTIATE_TEST_SUITE_P(Titles, AudioInfoTitleTest, ::testing::ValuesIn(kTitleCases),
                         testing_support::CaseName{});

struct RecordingCase {
    const char* name;
    const char* path;
    bool recording;
};

class AudioInfoRecordingTest : public ::testing::TestWithParam<RecordingCase> {};

TEST_P(AudioInfoRecordingTest, KnowsRecordingFoldersByName) {
    // Fills positions 0 to 5, with the recording flag off, so that the path appended next lands at
    // position 6 and alone decides the answer.
    engine::EncodableList items = row({"", "", "", "", "", "0"});
    items.emplace_back(QString::fromUtf8(GetParam().path));
    EXPECT_EQ(AudioInfo::fromList(items).isRecording(), GetParam().recording);
}

// A matching folder counts at any depth, as in "WhatsApp Voice Notes/x", with either kind of slash
// and also in lower case. The whole folder name has to match, so "recordings2019" does not, and
// the file's own name does not count.
const RecordingCase kRecordingCases[] = {
    {"VoiceNotes", "/storage/Voice Notes/a.m4a", true},
    {"CallRecordings", "/storage/Call Recordings/a.amr", true},
    {"Recorder", "/storage/Recorder/a.mp3", true},
    {"Recordings", "/storage/recordings/a.mp3", true},
    {"WhatsAppVoiceNotes", "/storage/WhatsApp Voice Notes/x/a.opus", true},
    {"BackslashPath", "C:\\Users\\u\\Sound Recordings\\a.m4a", true},
    {"FileNameSaysRecording", "/storage/Music/recording.mp3", false},
    {"OrdinaryFolder", "/storage/Music/a.mp3", false},
    {"NoFolder", "a.mp3", false},
    {"PrefixOnly", "/storage/recordings2019/a.mp3", false},
};
INSTANTIATE_TEST_SUITE_P(Folders, AudioInfoRecordingTest, ::testing::ValuesIn(kRecordingCases),
                         testing_support::CaseName{});

TEST(AudioInfo, TheRecordingFlagAloneMakesARecording) {
    // The folder "Music" is no recording folder, so the "1" at position 5 is the only reason for
    // the answer.
    engine::EncodableList items = row({"", "", "", "", "", "1", "/Music/a.mp3"});
    EXPECT_TRUE(AudioInfo::fromList(items).isRecording());
}

} // namespace
