#pragma once

// What each MusicSort means: its stored name, its label and the sort itself. Stateless and
// static; the sort may run on any thread (it only reads the list and the keys).

#include "app/music/music_sort.h"
#include "app/music/song_keys.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

class AppStrings;

class MusicSortLabel {
public:
    MusicSortLabel() = delete;

    // All seven values in their declared order.
    static const std::array<MusicSort, 7>& all();

    // The value's name as stored, e.g. "durationLongest".
    static QString name(MusicSort sort);
    // The value of that name; none for any other text (names are matched exactly).
    static std::optional<MusicSort> fromName(QStringView name);

    // The label of the sort sheet, from the catalogue: "Name (A–Z)" ... "Artist (A–Z)".
    static QString label(MusicSort sort, const AppStrings& strings);

    // Sorts the songs in place: by title compared as text (titleZA the other way round), by the
    // date added (unknown: the epoch), by the duration in whole seconds, or by artist compared as
    // text with songs without an artist last and equal artists by title. Songs that compare
    // equal keep their relative order.
    static void sort(MusicSort sort, QList<MediaAssetPtr>& songs,
                     const SongKeys::AudioInfoMap& infos);
    // The same over keys worked out before.
    static void sort(MusicSort sort, QList<MediaAssetPtr>& songs, const SongKeys& keys);
};
