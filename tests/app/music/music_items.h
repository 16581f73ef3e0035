#pragma once

// Queue items for the music controller's tests: library songs (an asset whose file is its id,
// or none for a song whose file is gone) and streams, and the ids of a list as one text.

#include "app/models/play_item.h"

#include "song_fixtures.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>

namespace music_test {

// A library song whose file has gone from the disk.
class GoneSong final : public MediaAsset {
public:
    QCoro::Task<std::optional<QString>> file() const override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> mediaUrl() const override { co_return std::nullopt; }
};

template <class Asset = TestSong>
inline PlayItem songItem(const QString& id, qint64 seconds = 200) {
    auto asset = std::make_shared<Asset>();
    asset->id = id;
    asset->title = id.section(u'/', -1);
    asset->kind = MediaKind::Audio;
    asset->durationSeconds = seconds;
    return PlayItem::asset(asset);
}

inline PlayItem goneSong(const QString& id) {
    return songItem<GoneSong>(id);
}

inline PlayItem streamItem(const QString& name) {
    PlayItem::NetworkOptions options;
    options.isAudio = true;
    return PlayItem::network(QUrl(QStringLiteral("https://radio.example/") + name), name, options);
}

// Library songs named by the letters of the text ("ABC": /m/A.mp3, /m/B.mp3, /m/C.mp3).
inline QList<PlayItem> songs(const char* letters, qint64 seconds = 200) {
    QList<PlayItem> items;
    for (const char* c = letters; *c != 0; ++c) {
        items.append(songItem(QStringLiteral("/m/%1.mp3").arg(QLatin1Char(*c)), seconds));
    }
    return items;
}

// The items' names without folder and extension, joined ("A,B,C").
inline QString namesOf(const QList<PlayItem>& items) {
    QStringList names;
    for (const PlayItem& item : items) {
        names.append(item.title().value_or(QString()).section(u'.', 0, 0));
    }
    return names.join(u',');
}

} // namespace music_test
