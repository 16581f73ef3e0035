#pragma once

// What the song-list rules compare, worked out once per song: the lower-cased texts, the numbers
// and whether the song is a voice recording. The sorts and groupings read only these, so no
// comparison lower-cases a text or looks anything up. A plain value; built and read on one
// thread at a time.

#include "app/library/library_service.h"
#include "app/models/media_asset.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

struct SongKey {
    // songTitle, lower-cased; "" when there is none.
    QString title;
    // The tagged artist and album, lower-cased; "" when absent.
    QString artist;
    QString album;
    // As tagged; none when absent.
    std::optional<QString> artistText;
    std::optional<QString> albumText;
    std::optional<QString> genreText;
    // The album grouping's key: "" without metadata or album, else the album key, else "name:"
    // and the album.
    QString albumGroup;
    // Disc × 1000 + track; 0 when unknown.
    qint64 track = 0;
    // The date added in milliseconds since the epoch; 0 (the epoch) when unknown.
    qint64 addedMs = 0;
    // Marked as a recording, or below a recording folder.
    bool recording = false;
};

class SongKeys {
public:
    using AudioInfoMap = LibraryService::AudioInfoMap;

    SongKeys() = default;

    // The keys of every song of the list, from its row in `infos` (a song without a row has
    // only its asset's title). Whether a folder is a recording folder is worked out once per
    // folder.
    static SongKeys of(const QList<MediaAssetPtr>& songs, const AudioInfoMap& infos);

    // The key of one song (its folder's recording test not remembered).
    static SongKey of(const MediaAsset& song, const AudioInfoMap& infos);

    // The key of a song of the list it was built from; an empty key for any other song.
    const SongKey& at(const MediaAsset& song) const;
    bool contains(const QString& id) const { return m_keys.contains(id); }
    qsizetype size() const { return m_keys.size(); }

    // Forgets the songs.
    void remove(const QSet<QString>& ids);

private:
    QHash<QString, SongKey> m_keys;
};
