/*
 * Gives each sort order its stored name and its label, finds the order for a stored name, and
 * reorders a song list by it. Both name lookups scan one constant table, so writing and reading a
 * name stay in step. Sorting first needs a SongKeys for the list, worked out here when the caller
 * brings none; the order then picks a comparison, and one shared template sorts small records and
 * rebuilds the list from them. Nothing but constant tables outlives a call.
 */
#include "app/music/music_sort_label.h"

#include "app/l10n/app_strings.h"

#include <algorithm>
#include <vector>

namespace {

struct SortName {
    MusicSort sort;
    const char16_t* name;
};

// These strings are what fromName accepts, so changing one makes names stored earlier unreadable.
// The first row is also the fallback of name().
constexpr std::array<SortName, 7> kNames{{
    {MusicSort::titleAZ, u"titleAZ"},
    {MusicSort::titleZA, u"titleZA"},
    {MusicSort::dateNewest, u"dateNewest"},
    {MusicSort::dateOldest, u"dateOldest"},
    {MusicSort::durationLongest, u"durationLongest"},
    {MusicSort::durationShortest, u"durationShortest"},
    {MusicSort::artist, u"artist"},
}};

// Points at the song's keys instead of copying their strings, so the SongKeys given to sortBy must
// outlive the sort. The position is the song's index before sorting.
struct Entry {
    const SongKey* key;
    qint64 seconds;
    qsizetype position;
};

// Sorts by `order` (negative: a first, positive: b first), ties in the given order, and
// rebuilds the list.
template <class Order> void sortBy(QList<MediaAssetPtr>& songs, const SongKeys& keys, Order order) {
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(songs.size()));
    for (qsizetype i = 0; i < songs.size(); ++i) {
        const MediaAsset& song = *songs.at(i);
        entries.push_back({&keys.at(song), song.durationSeconds, i});
    }
    // std::sort is not stable, so equal songs are told apart by their old, unique positions: two
    // equal titles at 3 and 7 stay in that order.
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        const int result = order(a, b);
        return result != 0 ? result < 0 : a.position < b.position;
    });
    QList<MediaAssetPtr> sorted;
    sorted.reserve(songs.size());
    for (const Entry& entry : entries) {
        // Each position occurs once, so no song is moved out twice. The non-const access detaches
        // the list first, so another list sharing its data keeps its songs.
        sorted.append(std::move(songs[entry.position]));
    }
    songs = std::move(sorted);
}

int compareText(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseSensitive);
}

// Compares instead of subtracting, because a qint64 difference can overflow or not fit the int
// result; 5 against 9 gives -1.
int compareNumber(qint64 a, qint64 b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

const std::array<MusicSort, 7>& MusicSortLabel::all() {
    static const std::array<MusicSort, 7> values{
        MusicSort::titleAZ,    MusicSort::titleZA,         MusicSort::dateNewest,
        MusicSort::dateOldest, MusicSort::durationLongest, MusicSort::durationShortest,
        MusicSort::artist};
    return values;
}

QString MusicSortLabel::name(MusicSort sort) {
    for (const SortName& entry : kNames) {
        if (entry.sort == sort) {
            return QString::fromUtf16(entry.name);
        }
    }
    // Reached only by a value outside the table, such as a number cast to the enum.
    return QString::fromUtf16(kNames[0].name);
}

std::optional<MusicSort> MusicSortLabel::fromName(QStringView name) {
    for (const SortName& entry : kNames) {
        if (name == QStringView(entry.name)) {
            return entry.sort;
        }
    }
    return std::nullopt;
}

QString MusicSortLabel::label(MusicSort sort, const AppStrings& strings) {
    switch (sort) {
    case MusicSort::titleAZ:
        return strings.sortNameAZ();
    case MusicSort::titleZA:
        return strings.sortNameZA();
    case MusicSort::dateNewest:
        return strings.sortDateNewest();
    case MusicSort::dateOldest:
        return strings.sortDateOldest();
    case MusicSort::durationLongest:
        return strings.sortDurationLongest();
    case MusicSort::durationShortest:
        return strings.sortDurationShortest();
    case MusicSort::artist:
        return strings.sortArtistAZ();
    }
    return strings.sortNameAZ();
}

void MusicSortLabel::sort(MusicSort sort, QList<MediaAssetPtr>& songs,
                          const SongKeys::AudioInfoMap& infos) {
    // The temporary keys live until this call returns, which covers the pointers the sort holds
    // into them.
    MusicSortLabel::sort(sort, songs, SongKeys::of(songs, infos));
}

void MusicSortLabel::sort(MusicSort sort, QList<MediaAssetPtr>& songs, const SongKeys& keys) {
    switch (sort) {
    case MusicSort::titleAZ:
        sortBy(songs, keys, [](const Entry& a, const Entry& b) {
            return compareText(a.key->title, b.key->title);
        });
        return;
    case MusicSort::titleZA:
        sortBy(songs, keys, [](const Entry& a, const Entry& b) {
            // Swapping the arguments reverses the titles but not the ties, which sortBy still
            // settles by position. So this is not the exact mirror of titleAZ when titles repeat.
            return compareText(b.key->title, a.key->title);
        });
        return;
    case MusicSort::dateNewest:
        sortBy(songs, keys, [](const Entry& a, const Entry& b) {
            return compareNumber(b.key->addedMs, a.key->addedMs);
        });
        return;
    case MusicSort::dateOldest:
        sortBy(songs, keys, [](const Entry& a, const Entry& b) {
            return compareNumber(a.key->addedMs, b.key->addedMs);
        });
        return;
    case MusicSort::durationLongest:
        sortBy(songs, keys,
               [](const Entry& a, const Entry& b) { return compareNumber(b.seconds, a.seconds); });
        return;
    case MusicSort::durationShortest:
        sortBy(songs, keys,
               [](const Entry& a, const Entry& b) { return compareNumber(a.seconds, b.seconds); });
        return;
    case MusicSort::artist:
        sortBy(songs, keys, [](const Entry& a, const Entry& b) {
            const bool aHas = a.key->artistText.has_value();
            const bool bHas = b.key->artistText.has_value();
            // With an artist on one side only, that song goes first. When both lack one, the
            // artist texts are still compared before the titles.
            if (aHas != bHas) {
                return aHas ? -1 : 1;
            }
            const int artist = compareText(a.key->artist, b.key->artist);
            return artist != 0 ? artist : compareText(a.key->title, b.key->title);
        });
        return;
    }
}
