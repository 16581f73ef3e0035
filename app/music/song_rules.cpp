/*
 * Arranges songs into named, sorted groups. Each grouping walks the songs once, asks
 * GroupCollector for the group of a key, fills in the name when that group is new and adds the
 * song; finish() then orders the songs and the groups and moves them out. The forms over SongInfos
 * build SongKeys and call the forms over keys, while the folder grouping needs no keys. The
 * collector holds pointers into the SongKeys, so these must stay alive and unchanged until
 * finish() returns.
 */
#include "app/music/song_rules.h"

#include "app/l10n/app_strings.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

// A song with its key and its place in the given list.
struct Keyed {
    // Null in the folder grouping, so such members may only be finished without a comparison.
    const SongKey* key;
    MediaAssetPtr song;
};

// Groups under construction, in the order their keys first appeared.
class GroupCollector {
public:
    // An index rather than a reference, because a later group can make the vector move its
    // elements. `created` tells the caller to fill in the name.
    struct Place {
        qsizetype index;
        bool created;
    };
    // The group of the key, made (with only its key) when it is new.
    Place groupOf(const QString& key) {
        const auto found = m_index.constFind(key);
        if (found != m_index.cend()) {
            return {*found, false};
        }
        // The size before the append is the new group's index: with two groups present it is 2.
        const qsizetype index = static_cast<qsizetype>(m_groups.size());
        m_index.insert(key, index);
        m_groups.push_back({});
        m_groups.back().group.key = key;
        return {index, true};
    }
    // The reference holds only until groupOf() makes another group.
    SongGroup& group(qsizetype index) { return m_groups[static_cast<std::size_t>(index)].group; }
    std::vector<Keyed>& members(qsizetype index) {
        return m_groups[static_cast<std::size_t>(index)].members;
    }

    // Each group's songs, ordered by `before` when given (ties keep the given order); the
    // groups sorted by name compared as text.
    template <class Before> QList<SongGroup> finish(Before before) {
        // The lower-cased name is worked out once per group, not once per comparison; the index
        // leads back to the group.
        struct Named {
            QString name;
            std::size_t index;
        };
        std::vector<Named> named;
        named.reserve(m_groups.size());
        for (std::size_t i = 0; i < m_groups.size(); ++i) {
            Building& building = m_groups[i];
            // Decided at compile time, since a nullptr can't be called and the sort would not
            // compile with it.
            if constexpr (!std::is_same_v<Before, std::nullptr_t>) {
                std::stable_sort(
                    building.members.begin(), building.members.end(),
                    [&](const Keyed& a, const Keyed& b) { return before(*a.key, *b.key); });
            }
            building.group.songs.reserve(static_cast<qsizetype>(building.members.size()));
            for (Keyed& member : building.members) {
                // The songs are moved out, and the groups below as well, so finish() can be used
                // only once per collector.
                building.group.songs.append(std::move(member.song));
            }
            named.push_back({building.group.name.toLower(), i});
        }
        // Names that differ only in case, such as "Rock" and "rock", are equal here and keep the
        // order in which their groups appeared.
        std::stable_sort(named.begin(), named.end(),
                         [](const Named& a, const Named& b) { return a.name < b.name; });
        QList<SongGroup> groups;
        groups.reserve(static_cast<qsizetype>(named.size()));
        for (const Named& entry : named) {
            groups.append(std::move(m_groups[entry.index].group));
        }
        return groups;
    }

private:
    struct Building {
        SongGroup group;
        std::vector<Keyed> members;
    };
    QHash<QString, qsizetype> m_index;
    std::vector<Building> m_groups;
};

// Tests one UTF-16 unit at a time. Every code point listed fits in a single unit, so half of a
// surrogate pair never matches.
bool isSongSpace(char16_t c) {
    return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The pieces of a genre text, each once.
QStringList genresOf(const QString& text) {
    QStringList genres;
    for (const QString& piece : text.split(u';')) {
        const QString genre = trimSongText(piece);
        // Repeats are compared with case: "Rock; Pop;;Rock" gives "Rock" and "Pop", but
        // "Rock;rock" keeps both.
        if (!genre.isEmpty() && !genres.contains(genre)) {
            genres.append(genre);
        }
    }
    return genres;
}

// The last non-empty segment of a folder path, "/" and "\" both separating.
QString folderName(const QString& path) {
    // Trailing separators are skipped first: for "Music/Live/" the end becomes 10 and the start 6,
    // giving "Live". A path that is empty or only separators leaves end at 0.
    qsizetype end = path.size();
    while (end > 0 && (path[end - 1] == u'/' || path[end - 1] == u'\\')) {
        --end;
    }
    if (end == 0) {
        return QStringLiteral("/");
    }
    qsizetype start = end;
    while (start > 0 && path[start - 1] != u'/' && path[start - 1] != u'\\') {
        --start;
    }
    return path.mid(start, end - start);
}

} // namespace

QString trimSongText(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSongSpace(text[start].unicode())) {
        ++start;
    }
    // Stops at start, so a text of white space alone gives an empty result and not a negative
    // length.
    while (end > start && isSongSpace(text[end - 1].unicode())) {
        --end;
    }
    return start == 0 && end == text.size() ? text : text.mid(start, end - start);
}

std::optional<QString> songTitle(const MediaAsset& song, const SongInfos& infos) {
    const auto row = infos.constFind(song.id);
    // Only the presence of the row's title counts: one that is set but empty still wins over the
    // asset's.
    if (row != infos.cend() && row->title) {
        return row->title;
    }
    return song.title;
}

bool trackBefore(const SongKey& a, const SongKey& b) {
    if (a.track == b.track) {
        return a.title < b.title;
    }
    // Zero means unknown and goes last, although it is the smallest number. Two unknown tracks
    // were already settled by title above, so here exactly one may be zero. Disc 1 track 12 is
    // 1012 and comes before disc 2 track 1, 2001.
    if (a.track == 0 || b.track == 0) {
        return b.track == 0;
    }
    return a.track < b.track;
}

std::function<bool(const MediaAssetPtr&, const MediaAssetPtr&)> trackOrder(const SongInfos& infos) {
    // Shared because sort algorithms copy their comparison; all copies then fill one cache. For
    // the same reason the copies must not run on several threads at once.
    auto keys = std::make_shared<QHash<QString, SongKey>>();
    const auto keyOf = [infos, keys](const MediaAsset& song) -> const SongKey& {
        auto found = keys->find(song.id);
        if (found == keys->end()) {
            found = keys->insert(song.id, SongKeys::of(song, infos));
        }
        return *found;
    };
    return [keyOf](const MediaAssetPtr& a, const MediaAssetPtr& b) {
        // Copied: a later insertion may move the first key.
        const SongKey first = keyOf(*a);
        return trackBefore(first, keyOf(*b));
    };
}

QList<SongGroup> groupByAlbum(const QList<MediaAssetPtr>& songs, const SongInfos& infos) {
    // The temporary keys live until the call returns, and the groups take only the songs from the
    // members, not the key pointers.
    return groupByAlbum(songs, SongKeys::of(songs, infos));
}

QList<SongGroup> groupByAlbum(const QList<MediaAssetPtr>& songs, const SongKeys& keys) {
    const QString unknown = AppStrings::current().unknownAlbum();
    GroupCollector groups;
    // Per group: the one artist its songs share so far, and whether they have several.
    std::vector<std::pair<std::optional<QString>, bool>> artists;
    for (const MediaAssetPtr& song : songs) {
        const SongKey& key = keys.at(*song);
        const auto [index, created] = groups.groupOf(key.albumGroup);
        if (created) {
            groups.group(index).name = key.albumText.value_or(unknown);
            // One entry is added exactly when a group is made, so both are reached by the same
            // index.
            artists.push_back({std::nullopt, false});
        }
        groups.members(index).push_back({&key, song});
        auto& [artist, several] = artists[static_cast<std::size_t>(index)];
        // Songs without an artist don't count. The texts are compared exactly: "Ann", none, "Ann"
        // keeps "Ann", while "Ann", "ann" counts as several, and that stays so for the rest of the
        // group.
        if (key.artistText && !several) {
            if (!artist) {
                artist = key.artistText;
            } else if (*artist != *key.artistText) {
                several = true;
            }
        }
    }
    for (std::size_t i = 0; i < artists.size(); ++i) {
        if (!artists[i].second) {
            groups.group(static_cast<qsizetype>(i)).subtitle = artists[i].first;
        }
    }
    return groups.finish(&trackBefore);
}

QList<SongGroup> groupByArtist(const QList<MediaAssetPtr>& songs, const SongInfos& infos,
                               bool split) {
    return groupByArtist(songs, SongKeys::of(songs, infos), split);
}

QList<SongGroup> groupByArtist(const QList<MediaAssetPtr>& songs, const SongKeys& keys,
                               bool split) {
    const QString unknown = AppStrings::current().unknownArtist();
    GroupCollector groups;
    // Most songs share their artist text with others; each text is split once.
    QHash<QString, QStringList> names;
    for (const MediaAssetPtr& song : songs) {
        const SongKey& key = keys.at(*song);
        const QString text = key.artistText.value_or(QString());
        QStringList one;
        // Points at either the local list or the remembered one, which avoids a copy. The hash
        // gets no insertion before the loop below is done with it.
        const QStringList* joined = &one;
        if (split && !text.isEmpty()) {
            auto found = names.constFind(text);
            if (found == names.cend()) {
                found = names.insert(text, splitArtists(text));
            }
            joined = &*found;
        } else {
            one.append(text);
        }
        // A song joins the group of each name: with `split`, "Ann & Bob" puts it under both.
        for (const QString& name : *joined) {
            const auto [index, created] = groups.groupOf(name);
            if (created) {
                groups.group(index).name = name.isEmpty() ? unknown : name;
            }
            groups.members(index).push_back({&key, song});
        }
    }
    return groups.finish([](const SongKey& a, const SongKey& b) {
        // The empty album text is the smallest, so songs without an album come first.
        if (a.album != b.album) {
            return a.album < b.album;
        }
        return trackBefore(a, b);
    });
}

QList<SongGroup> groupByGenre(const QList<MediaAssetPtr>& songs, const SongInfos& infos) {
    return groupByGenre(songs, SongKeys::of(songs, infos));
}

QList<SongGroup> groupByGenre(const QList<MediaAssetPtr>& songs, const SongKeys& keys) {
    const QString unknown = AppStrings::current().unknownGenre();
    GroupCollector groups;
    QHash<QString, QStringList> pieces;
    // One empty name, so that a song without a usable genre, even one tagged "; ;", still passes
    // through the loop below once and lands in the "" group.
    static const QStringList none{QString()};
    for (const MediaAssetPtr& song : songs) {
        const SongKey& key = keys.at(*song);
        const QString text = key.genreText.value_or(QString());
        auto found = pieces.constFind(text);
        if (found == pieces.cend()) {
            QStringList genres = genresOf(text);
            found = pieces.insert(text, genres.isEmpty() ? none : genres);
        }
        for (const QString& genre : *found) {
            const auto [index, created] = groups.groupOf(genre);
            if (created) {
                groups.group(index).name = genre.isEmpty() ? unknown : genre;
            }
            groups.members(index).push_back({&key, song});
        }
    }
    return groups.finish(nullptr);
}

QList<SongGroup> groupByFolder(const QList<MediaAssetPtr>& songs) {
    GroupCollector groups;
    for (const MediaAssetPtr& song : songs) {
        // The path is the key as it stands: "Music/Live" and "Music/Live/" make two groups, both
        // named "Live".
        const QString folder = song->relativePath.value_or(QString());
        const auto [index, created] = groups.groupOf(folder);
        if (created) {
            SongGroup& group = groups.group(index);
            group.name = folderName(folder);
            if (!folder.isEmpty()) {
                group.subtitle = folder;
            }
        }
        groups.members(index).push_back({nullptr, song});
    }
    return groups.finish(nullptr);
}

QStringList splitArtists(const QString& text) {
    // The words need white space on both sides, so the x in "Max" doesn't split, while the signs
    // split with or without it. "Ann feat. Bob & Ann" gives "Ann" and "Bob".
    static const QRegularExpression separator(
        QStringLiteral(R"(\s*[;/&,]\s*|\s+(?:feat\.?|ft\.?|featuring|x)\s+)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const QString& piece : text.split(separator)) {
        const QString name = trimSongText(piece);
        if (!name.isEmpty() && !names.contains(name)) {
            names.append(name);
        }
    }
    // Keeps the result from ever being empty, so that a text such as "&" still gives its song a
    // group.
    if (names.isEmpty()) {
        names.append(text);
    }
    return names;
}
