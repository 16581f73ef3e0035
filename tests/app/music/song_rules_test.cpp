// The rules that arrange songs: the seven orders, the track order, the four groupings and the
// splitting of artist names, over songs built in memory.

#include "app/l10n/app_strings.h"
#include "app/music/music_sort_label.h"
#include "app/music/song_rules.h"

#include "song_fixtures.h"

#include "support/case_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace music_test {
namespace {

using ::testing::ElementsAre;
using namespace Qt::Literals::StringLiterals;

// Five songs that every order puts differently; "Zebra" against "éclair" tells code units from
// a locale's collation, and "apple" against "Banana" tells lower-casing from none.
SongShelf orderShelf() {
    SongShelf shelf;
    // The songs are added in id order, which is none of the expected orders, so a sort that does
    // nothing fails every case. Two absences are deliberate: /m/3 has no artist and /m/4 has no
    // date. The artists pair up when case is ignored, /m/2 with /m/4 and /m/1 with /m/5, which
    // leaves the title to decide within each pair.
    shelf
        .add({.id = u"/m/1"_s,
              .title = u"Banana"_s,
              .artist = u"beta"_s,
              .seconds = 300,
              .addedSeconds = 3000})
        .add({.id = u"/m/2"_s,
              .title = u"apple"_s,
              .artist = u"Alpha"_s,
              .seconds = 100,
              .addedSeconds = 5000})
        .add({.id = u"/m/3"_s, .title = u"Zebra"_s, .seconds = 400, .addedSeconds = 1000})
        .add({.id = u"/m/4"_s, .title = u"éclair"_s, .artist = u"alpha"_s, .seconds = 200})
        .add({.id = u"/m/5"_s,
              .title = u"cherry"_s,
              .artist = u"Beta"_s,
              .seconds = 250,
              .addedSeconds = 4000});
    return shelf;
}

// One sort and the complete id list it must give for orderShelf().
struct OrderCase {
    const char* name;
    MusicSort sort;
    QStringList ids;
};

// Holds no state: every case builds its own shelf, because the sort changes the list it is given.
class SongOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SongOrder, PutsTheSongsInItsOrder) {
    const OrderCase& c = GetParam();
    SongShelf shelf = orderShelf();
    // Sorts shelf.songs in place. The rows are passed along because titles, artists and dates are
    // in them, while the durations are on the assets.
    MusicSortLabel::sort(c.sort, shelf.songs, shelf.infos);
    EXPECT_EQ(idsOf(shelf.songs), c.ids);
}

// The expected lists are worked out by hand from orderShelf(). Lower-cased, the titles run apple,
// banana, cherry, zebra, éclair: é is U+00E9 and z is U+007A, so éclair follows zebra, where a
// dictionary order would put it before. Without lower-casing, Banana and Zebra would both precede
// apple. The durations are 400, 300, 250, 200 and 100 for songs 3, 1, 5, 4 and 2.
const OrderCase kOrders[] = {
    {"TitleAscendingByLowerCasedCodeUnits",
     MusicSort::titleAZ,
     {u"/m/2"_s, u"/m/1"_s, u"/m/5"_s, u"/m/3"_s, u"/m/4"_s}},
    {"TitleDescending",
     MusicSort::titleZA,
     {u"/m/4"_s, u"/m/3"_s, u"/m/5"_s, u"/m/1"_s, u"/m/2"_s}},
    // An unknown date counts as the epoch.
    {"NewestFirst", MusicSort::dateNewest, {u"/m/2"_s, u"/m/5"_s, u"/m/1"_s, u"/m/3"_s, u"/m/4"_s}},
    {"OldestFirst", MusicSort::dateOldest, {u"/m/4"_s, u"/m/3"_s, u"/m/1"_s, u"/m/5"_s, u"/m/2"_s}},
    {"LongestFirst",
     MusicSort::durationLongest,
     {u"/m/3"_s, u"/m/1"_s, u"/m/5"_s, u"/m/4"_s, u"/m/2"_s}},
    {"ShortestFirst",
     MusicSort::durationShortest,
     {u"/m/2"_s, u"/m/4"_s, u"/m/5"_s, u"/m/1"_s, u"/m/3"_s}},
    // Equal artists in any case go by title; the song without an artist comes last.
    {"ArtistThenTitleWithoutArtistLast",
     MusicSort::artist,
     {u"/m/2"_s, u"/m/4"_s, u"/m/1"_s, u"/m/5"_s, u"/m/3"_s}},
};
INSTANTIATE_TEST_SUITE_P(Orders, SongOrder, ::testing::ValuesIn(kOrders),
                         testing_support::CaseName{});

TEST(MusicSortLabel, NamesAndLabelsEveryOrder) {
    const AppStrings& strings = AppStrings::current();
    QStringList names;
    QStringList labels;
    for (MusicSort sort : MusicSortLabel::all()) {
        names.append(MusicSortLabel::name(sort));
        labels.append(MusicSortLabel::label(sort, strings));
        // The name has to lead back to the same sort, so no two sorts may share one.
        EXPECT_EQ(MusicSortLabel::fromName(MusicSortLabel::name(sort)), sort);
    }
    // Compared as whole lists, so this also pins which sorts all() returns and in what order. A
    // new sort has to be added here and to the labels below.
    EXPECT_EQ(names, (QStringList{u"titleAZ"_s, u"titleZA"_s, u"dateNewest"_s, u"dateOldest"_s,
                                  u"durationLongest"_s, u"durationShortest"_s, u"artist"_s}));
    // The en dash is written as an escape and joined in, which keeps it from being mistaken for a
    // hyphen in the expected labels.
    const QString dash = u"\u2013"_s;
    EXPECT_EQ(labels, (QStringList{u"Name (A"_s + dash + u"Z)"_s, u"Name (Z"_s + dash + u"A)"_s,
                                   u"Date (newest first)"_s, u"Date (oldest first)"_s,
                                   u"Duration (longest first)"_s, u"Duration (shortest first)"_s,
                                   u"Artist (A"_s + dash + u"Z)"_s}));
    // Lookup is case-sensitive, and an unknown name gives no value instead of a default sort.
    EXPECT_EQ(MusicSortLabel::fromName(u"TitleAZ"), std::nullopt);
    EXPECT_EQ(MusicSortLabel::fromName(u"size"), std::nullopt);
}

TEST(TrackOrder, NumberedSongsByDiscAndTrackThenUnnumberedByTitle) {
    SongShelf shelf;
    // Track numbers carry the disc in the thousands: 2001 is disc 2 track 1 and 1012 is disc 1
    // track 12. A plain 3 has no disc and sorts ahead of both. The two songs with track 3 fall
    // back to their titles, B before c. Track 0 means no number, so W and x go last although 0 is
    // the smallest value.
    shelf.add({.id = u"/a/x"_s, .title = u"x"_s, .track = 0})
        .add({.id = u"/a/d2t1"_s, .title = u"a"_s, .track = 2001})
        .add({.id = u"/a/d1t12"_s, .title = u"b"_s, .track = 1012})
        .add({.id = u"/a/w"_s, .title = u"W"_s, .track = 0})
        .add({.id = u"/a/t3"_s, .title = u"c"_s, .track = 3})
        .add({.id = u"/a/t3b"_s, .title = u"B"_s, .track = 3});
    QList<MediaAssetPtr> songs = shelf.songs;
    std::sort(songs.begin(), songs.end(), trackOrder(shelf.infos));
    EXPECT_EQ(idsOf(songs), (QStringList{u"/a/t3b"_s, u"/a/t3"_s, u"/a/d1t12"_s, u"/a/d2t1"_s,
                                         u"/a/w"_s, u"/a/x"_s}));
}

// A group as the tests compare it.
struct Seen {
    // The key tells groups apart and the name is what they are called; two groups may share a
    // name, as the folder test shows.
    QString key;
    QString name;
    std::optional<QString> subtitle;
    QStringList ids;
    // Compares every field, so the order of the ids counts as much as the ids themselves.
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this overload through the argument's namespace and uses it in failure messages.
// A missing subtitle prints as null, which tells it from an empty one.
void PrintTo(const Seen& seen, std::ostream* os) {
    *os << "{" << seen.key.toStdString() << ", " << seen.name.toStdString() << ", "
        << (seen.subtitle ? seen.subtitle->toStdString() : std::string("null")) << ", ["
        << seen.ids.join(u',').toStdString() << "]}";
}

// Keeps the groups in the order they came, so the matchers below check the order of the groups
// too.
std::vector<Seen> seen(const QList<SongGroup>& groups) {
    std::vector<Seen> out;
    for (const SongGroup& group : groups) {
        out.push_back({group.key, group.name, group.subtitle, idsOf(group.songs)});
    }
    return out;
}

TEST(GroupByAlbum, KeysNamesSubtitlesAndTrackOrder) {
    SongShelf shelf;
    // Two discs of one album by one artist; a song of it without an artist does not spoil the
    // subtitle.
    shelf
        .add({.id = u"/m/d2t1"_s,
              .title = u"Two-one"_s,
              .artist = u"Ann"_s,
              .album = u"Leaves"_s,
              .albumKey = u"pc:|leaves"_s,
              .track = 2001})
        .add({.id = u"/m/d1t12"_s,
              .title = u"One-twelve"_s,
              .artist = u"Ann"_s,
              .album = u"Leaves"_s,
              .albumKey = u"pc:|leaves"_s,
              .track = 1012})
        .add({.id = u"/m/intro"_s,
              .title = u"Intro"_s,
              .album = u"Leaves"_s,
              .albumKey = u"pc:|leaves"_s})
        // Two artists: no subtitle. No album key: grouped by the album's name.
        .add({.id = u"/m/b1"_s, .title = u"B1"_s, .artist = u"Bob"_s, .album = u"best of"_s})
        .add({.id = u"/m/b2"_s, .title = u"B2"_s, .artist = u"Cat"_s, .album = u"best of"_s})
        // Without an album, or without a row: one group, "Unknown album", in title order.
        .add({.id = u"/m/loose"_s, .title = u"Loose"_s, .artist = u"Dan"_s})
        .add({.id = u"/m/bare"_s, .withRow = false});
    // Groups go by name with case ignored: raw code units would put the capital L of Leaves before
    // the small b of best of. The group without an album comes last and has an empty key. In
    // Leaves, tracks 1012 and 2001 precede the intro, which has no number. The bare song has no
    // row and is ordered by its asset's title, "bare", ahead of Loose; Dan is the only artist
    // known in that group, so he is its subtitle.
    EXPECT_THAT(
        seen(groupByAlbum(shelf.songs, shelf.infos)),
        ElementsAre(Seen{u"name:best of"_s, u"best of"_s, std::nullopt, {u"/m/b1"_s, u"/m/b2"_s}},
                    Seen{u"pc:|leaves"_s,
                         u"Leaves"_s,
                         u"Ann"_s,
                         {u"/m/d1t12"_s, u"/m/d2t1"_s, u"/m/intro"_s}},
                    Seen{u""_s, u"Unknown album"_s, u"Dan"_s, {u"/m/bare"_s, u"/m/loose"_s}}));
}

TEST(GroupByArtist, WholeTextsOrSplitNamesWithSongsByAlbumThenTrack) {
    SongShelf shelf;
    shelf
        .add({.id = u"/m/1"_s,
              .title = u"One"_s,
              .artist = u"A; B"_s,
              .album = u"Zed"_s,
              .track = 1})
        .add(
            {.id = u"/m/2"_s, .title = u"Two"_s, .artist = u"A"_s, .album = u"alpha"_s, .track = 2})
        .add({.id = u"/m/3"_s,
              .title = u"Three"_s,
              .artist = u"A"_s,
              .album = u"alpha"_s,
              .track = 1})
        .add({.id = u"/m/4"_s, .title = u"Four"_s});
    // Unsplit, "A; B" is an artist of its own. Songs 2 and 3 share the album alpha, so their
    // tracks decide and /m/3 comes first although it was added later.
    EXPECT_THAT(seen(groupByArtist(shelf.songs, shelf.infos, false)),
                ElementsAre(Seen{u"A"_s, u"A"_s, std::nullopt, {u"/m/3"_s, u"/m/2"_s}},
                            Seen{u"A; B"_s, u"A; B"_s, std::nullopt, {u"/m/1"_s}},
                            Seen{u""_s, u"Unknown artist"_s, std::nullopt, {u"/m/4"_s}}));
    // Split, song 1 is listed under both A and B. Under A it follows the songs of alpha, because
    // its album Zed is compared without case; by code units the capital Z would come first.
    EXPECT_THAT(seen(groupByArtist(shelf.songs, shelf.infos, true)),
                ElementsAre(Seen{u"A"_s, u"A"_s, std::nullopt, {u"/m/3"_s, u"/m/2"_s, u"/m/1"_s}},
                            Seen{u"B"_s, u"B"_s, std::nullopt, {u"/m/1"_s}},
                            Seen{u""_s, u"Unknown artist"_s, std::nullopt, {u"/m/4"_s}}));
}

TEST(GroupByGenre, SplitsAtSemicolonsAndKeepsTheGivenOrder) {
    SongShelf shelf;
    // These texts cover the edges of splitting: empty parts are dropped, spaces around a name are
    // trimmed, and a name repeated within one song counts once. A text of separators alone leaves
    // no name, so /m/3 joins /m/4, which has no genre at all.
    shelf.add({.id = u"/m/1"_s, .genre = u"Rock; Pop;;"_s})
        .add({.id = u"/m/2"_s, .genre = u" Pop ;Pop"_s})
        .add({.id = u"/m/3"_s, .genre = u"; ;"_s})
        .add({.id = u"/m/4"_s});
    // The groups are ordered by name, Pop before Rock, although Rock is named first in the text.
    EXPECT_THAT(seen(groupByGenre(shelf.songs, shelf.infos)),
                ElementsAre(Seen{u"Pop"_s, u"Pop"_s, std::nullopt, {u"/m/1"_s, u"/m/2"_s}},
                            Seen{u"Rock"_s, u"Rock"_s, std::nullopt, {u"/m/1"_s}},
                            Seen{u""_s, u"Unknown genre"_s, std::nullopt, {u"/m/3"_s, u"/m/4"_s}}));
}

TEST(GroupByFolder, NamesEachFolderAfterItsLastSegmentWithEitherSeparator) {
    SongShelf shelf;
    shelf.add({.id = u"/music/Rock/a.mp3"_s, .folder = u"/music/Rock/"_s})
        .add({.id = u"c1"_s, .folder = u"C:\\Music\\Jazz\\"_s})
        .add({.id = u"/music/Rock/b.mp3"_s, .folder = u"/music/Rock/"_s})
        .add({.id = u"root"_s, .folder = u"/"_s})
        .add({.id = u"nowhere"_s});
    // The root folder and a missing folder are both named "/", yet they stay two groups because
    // their keys differ: "/" for the root and an empty text for the missing one, which also has no
    // subtitle. Elsewhere the full path is both key and subtitle, with its trailing separator
    // kept, while the name is the last segment before that separator.
    EXPECT_THAT(
        seen(groupByFolder(shelf.songs)),
        ElementsAre(Seen{u"/"_s, u"/"_s, u"/"_s, {u"root"_s}},
                    Seen{u""_s, u"/"_s, std::nullopt, {u"nowhere"_s}},
                    Seen{u"C:\\Music\\Jazz\\"_s, u"Jazz"_s, u"C:\\Music\\Jazz\\"_s, {u"c1"_s}},
                    Seen{u"/music/Rock/"_s,
                         u"Rock"_s,
                         u"/music/Rock/"_s,
                         {u"/music/Rock/a.mp3"_s, u"/music/Rock/b.mp3"_s}}));
}

// One artist text and the names expected from it, in order of appearance.
struct SplitCase {
    const char* name;
    QString text;
    QStringList names;
};

class ArtistSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ArtistSplit, FindsTheNames) {
    EXPECT_EQ(splitArtists(GetParam().text), GetParam().names);
}

// In "A feat. B & C" two different separators cut one text into three names. Repeats are matched
// exactly: of Ann, ann and Ann only the third is dropped. An X separates only when it stands alone
// between names, so "Xavier Alexa" stays whole. When nothing is left between the separators, the
// text comes back untouched, its outer spaces included. U+3000, the ideographic space, is trimmed
// like an ordinary one.
const SplitCase kSplits[] = {
    {"FeatAndAmpersand", u"A feat. B & C"_s, {u"A"_s, u"B"_s, u"C"_s}},
    {"CapitalXBetweenNames", u"Alex X Sam"_s, {u"Alex"_s, u"Sam"_s}},
    {"FtWithoutDot", u"Ann ft Bob"_s, {u"Ann"_s, u"Bob"_s}},
    {"Featuring", u"Ann FEATURING Bob"_s, {u"Ann"_s, u"Bob"_s}},
    {"SlashCommaSemicolon", u"A/B, C;D"_s, {u"A"_s, u"B"_s, u"C"_s, u"D"_s}},
    {"LaterRepeatsDropCaseMatters", u"Ann & ann & Ann"_s, {u"Ann"_s, u"ann"_s}},
    {"XInsideAWordIsNoSeparator", u"Xavier Alexa"_s, {u"Xavier Alexa"_s}},
    {"OnlySeparatorsGiveTheWholeText", u" & ; "_s, {u" & ; "_s}},
    {"SpacesAroundATagTrimmed", u"  Solo\u3000"_s, {u"Solo"_s}},
};
INSTANTIATE_TEST_SUITE_P(Texts, ArtistSplit, ::testing::ValuesIn(kSplits),
                         testing_support::CaseName{});

TEST(SongTitle, IsTheRowsTitleElseTheAssetsTitle) {
    SongShelf shelf;
    // The assets get the last part of their ids as titles, extension included. The second song has
    // a row without a title and the third has no row; both must fall back to the asset.
    shelf.add({.id = u"/m/tagged.mp3"_s, .title = u"Tagged"_s})
        .add({.id = u"/m/untitled.mp3"_s})
        .add({.id = u"/m/bare.mp3"_s, .withRow = false});
    EXPECT_EQ(songTitle(*shelf.songs[0], shelf.infos), u"Tagged"_s);
    EXPECT_EQ(songTitle(*shelf.songs[1], shelf.infos), u"untitled.mp3"_s);
    EXPECT_EQ(songTitle(*shelf.songs[2], shelf.infos), u"bare.mp3"_s);
}

TEST(TrimSongText, RemovesTheByteOrderMarkAndUnicodeSpacesAtBothEnds) {
    // The leading characters are a byte order mark, a figure space and an ordinary space; the
    // trailing ones are a no-break space, a mathematical space and a tab.
    EXPECT_EQ(trimSongText(u"\uFEFF\u2007 Rock\u00A0\u205F\t"_s), u"Rock"_s);
    // Only the ends are trimmed, so the em space between the words stays.
    EXPECT_EQ(trimSongText(u"Hip\u2003Hop"_s), u"Hip\u2003Hop"_s);
    // U+200B is a format character and not a space in Unicode, despite being called a zero width
    // space, so it is kept.
    EXPECT_EQ(trimSongText(u"\u200B"_s), u"\u200B"_s);
}

} // namespace
} // namespace music_test
