// The songs' metadata rows of music alone: the title shown for an item, the rows fetched, and the
// shown item refreshed from a song's row.

#include "app/music/music_song_infos.h"

#include "music_items.h"
#include "qt_print.h"

#include "support/case_name.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace music_test {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using AudioInfoMap = MusicSongInfos::AudioInfoMap;

// Checks which title music shows for an item, what a fetch of the rows gives, and how the shown
// item takes over a row. The rows built here reach the code in two ways: set() stores them for
// titleOf and refreshed to read, while the function given to the constructor supplies them to
// fetch, which hands them back to its caller.
AudioInfo row(std::optional<QString> title, const QString& artist = u"Ann"_s) {
    AudioInfo info;
    info.title = std::move(title);
    info.artist = artist;
    info.album = u"First"_s;
    return info;
}

// Takes the map by value, so the coroutine keeps its own copy for as long as the task lives.
QCoro::Task<AudioInfoMap> rows(AudioInfoMap infos) {
    co_return infos;
}

QCoro::Task<AudioInfoMap> refused() {
    throw std::runtime_error("the library is not there");
    // Never reached, but the co_return makes this function a coroutine: the exception is kept in
    // the task and appears when it is awaited, not at the call.
    co_return {};
}

// Without info no row is set at all, which is a different case from a row that lacks a title.
struct TitleCase {
    const char* name;
    PlayItem item;
    std::optional<AudioInfo> info; // the row under the item's id
    QString title;
};

// An empty row title counts as none, so the item's own A.mp3 is shown. The stream does have a row
// under its id, and still keeps its own name.
const TitleCase kTitles[] = {
    {"ALibrarySongsRow", songItem(u"/m/A.mp3"_s), row(u"Alpha"_s), u"Alpha"_s},
    {"AnEmptyRowTitle", songItem(u"/m/A.mp3"_s), row(u""_s), u"A.mp3"_s},
    {"ARowWithoutTitle", songItem(u"/m/A.mp3"_s), row(std::nullopt), u"A.mp3"_s},
    {"NoRow", songItem(u"/m/A.mp3"_s), std::nullopt, u"A.mp3"_s},
    {"AStreamNeverTakesARow", streamItem(u"radio"_s), row(u"Alpha"_s), u"radio"_s},
    {"NoTitleAtAll", streamItem(u""_s), std::nullopt, u"Song"_s},
};

class MusicSongInfosTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(MusicSongInfosTitle, IsTheLibraryRowsElseTheItemsOwnElseSong) {
    const TitleCase& c = GetParam();
    // The fetch function is left empty because these cases store rows only through set().
    MusicSongInfos infos({});
    if (c.info) {
        infos.set({{c.item.id(), *c.info}});
    }
    EXPECT_EQ(infos.titleOf(c.item), c.title);
}
INSTANTIATE_TEST_SUITE_P(Cases, MusicSongInfosTitle, ::testing::ValuesIn(kTitles),
                         testing_support::CaseName());

TEST(MusicSongInfos, AFetchGivesTheRowsAndARefusedOneGivesNone) {
    const AudioInfoMap library{{u"/m/A.mp3"_s, row(u"Alpha"_s)}};
    // The temporary object lives until the end of the whole expression, so it outlasts the task
    // being run. If the fetch gave nothing, the empty map would fail the comparison of keys.
    EXPECT_EQ(testing_support::runTask(MusicSongInfos([&] { return rows(library); }).fetch())
                  .value_or(AudioInfoMap{})
                  .keys(),
              library.keys());
    // The exception does not reach the caller: a failed fetch is an empty optional, which differs
    // from a map without rows.
    EXPECT_EQ(testing_support::runTask(MusicSongInfos([] { return refused(); }).fetch()),
              std::nullopt);
}

TEST(MusicSongInfos, TheShownItemTakesTheRowOnlyForTheSameSong) {
    const PlayItem song = songItem(u"/m/A.mp3"_s);
    MusicSongInfos infos({});
    NowPlayingItem shown;
    shown.id = song.id();
    shown.title = u"A.mp3"_s;
    shown.duration = 90s;
    EXPECT_EQ(infos.refreshed(shown, song), std::nullopt) << "no row yet";
    infos.set({{song.id(), row(u"Alpha"_s, u"Bea"_s)}});
    // There is a row now, but nothing is shown that could take it.
    EXPECT_EQ(infos.refreshed(std::nullopt, song), std::nullopt);
    NowPlayingItem other = shown;
    other.id = u"/m/B.mp3"_s;
    // The row belongs to A while B is shown, so B must not get A's title.
    EXPECT_EQ(infos.refreshed(other, song), std::nullopt);
    // Copied from the shown item, so the id and the 90 s duration must survive; only title, artist
    // and album come from the row.
    NowPlayingItem expected = shown;
    expected.title = u"Alpha"_s;
    expected.artist = u"Bea"_s;
    expected.album = u"First"_s;
    EXPECT_EQ(infos.refreshed(shown, song), expected);
}

} // namespace
} // namespace music_test
