#pragma once

// Songs and their metadata rows for the music tests, built in memory: a song is an asset plus an
// optional row, and a SongShelf collects them as the library holds them (a list and a map by id).

#include "app/library/library_service.h"
#include "app/media/audio_info.h"
#include "app/models/media_asset.h"

#include "qt_print.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace music_test {

class TestSong final : public MediaAsset {
public:
    QCoro::Task<std::optional<QString>> file() const override { co_return id; }
    QCoro::Task<std::optional<QString>> mediaUrl() const override {
        co_return QStringLiteral("file://") + id;
    }
};

// What a test says about one song; absent fields stay absent in the row.
struct SongFacts {
    QString id = {};
    std::optional<QString> title = {};
    std::optional<QString> artist = {};
    std::optional<QString> album = {};
    std::optional<QString> albumKey = {};
    qint64 track = 0;
    std::optional<QString> genre = {};
    qint64 seconds = 200;
    std::optional<qint64> addedSeconds = {};
    std::optional<QString> folder = {};    // the asset's relativePath
    std::optional<QString> path = {};      // the row's path; the id when absent
    std::optional<QString> fileTitle = {}; // the asset's title; the id's last part when absent
    bool withRow = true;
};

struct SongShelf {
    QList<MediaAssetPtr> songs;
    LibraryService::AudioInfoMap infos;

    SongShelf& add(const SongFacts& facts) {
        auto song = std::make_shared<TestSong>();
        song->id = facts.id;
        song->title =
            facts.fileTitle ? facts.fileTitle : std::optional<QString>(facts.id.section(u'/', -1));
        song->kind = MediaKind::Audio;
        song->durationSeconds = facts.seconds;
        song->relativePath = facts.folder;
        songs.append(song);
        if (facts.withRow) {
            AudioInfo info;
            info.title = facts.title;
            info.artist = facts.artist;
            info.album = facts.album;
            info.albumKey = facts.albumKey;
            info.track = facts.track;
            info.genre = facts.genre;
            info.path = facts.path ? facts.path : std::optional<QString>(facts.id);
            if (facts.addedSeconds) {
                info.dateAdded = QDateTime::fromSecsSinceEpoch(*facts.addedSeconds);
            }
            infos.insert(facts.id, info);
        }
        return *this;
    }
};

inline QStringList idsOf(const QList<MediaAssetPtr>& songs) {
    QStringList ids;
    for (const MediaAssetPtr& song : songs) {
        ids.append(song->id);
    }
    return ids;
}

} // namespace music_test
