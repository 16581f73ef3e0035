/*
 * Works out per song a key of lowercased texts, the original texts, an album group and a few other
 * values, and keeps the keys by song id. keyOf joins a song with its audio info, and one
 * RecordingFolders object serves a whole list, so that a folder's pieces are tested once per run.
 * at looks a key up afterwards and remove drops the keys of songs that are gone.
 */
#include "app/music/song_keys.h"

#include <QRegularExpression>

namespace {

qsizetype lastSeparator(const QString& path) {
    // Takes the later of the two, so C:\Music/a.mp3 gives 8; the result is -1 when neither occurs.
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

// AudioInfo::isRecording's folder test, remembered per folder: most folders hold many songs,
// and the pattern runs once per path piece.
class RecordingFolders {
public:
    bool contains(const AudioInfo& info) {
        // A flagged song answers before the folder memory and isn't stored in it, so it doesn't
        // mark its neighbours as recordings.
        if (info.recordingFlag) {
            return true;
        }
        const QString path = info.path.value_or(QString());
        const qsizetype separator = lastSeparator(path);
        if (separator < 0) {
            return false;
        }
        const QString folder = path.left(separator);
        const auto known = m_folders.constFind(folder);
        if (known != m_folders.cend()) {
            return *known;
        }
        bool recording = false;
        for (const QString& piece : folder.toLower().split(m_separators)) {
            if (m_recordingFolder.match(piece).hasMatch()) {
                recording = true;
                break;
            }
        }
        m_folders.insert(folder, recording);
        return recording;
    }

private:
    // Patterns of this object's own, so that keys may be worked out on any thread.
    const QRegularExpression m_recordingFolder{AudioInfo::recordingFolder().pattern(),
                                               AudioInfo::recordingFolder().patternOptions()};
    const QRegularExpression m_separators{QStringLiteral("[/\\\\]")};
    QHash<QString, bool> m_folders;
};

QString lowered(const std::optional<QString>& text) {
    return text ? text->toLower() : QString();
}

SongKey keyOf(const MediaAsset& song, const SongKeys::AudioInfoMap& infos,
              RecordingFolders& recordingFolders) {
    SongKey key;
    const auto row = infos.constFind(song.id);
    if (row == infos.cend()) {
        // Without audio info only the title is known; the other fields keep their defaults.
        key.title = lowered(song.title);
        return key;
    }
    const AudioInfo& info = *row;
    key.title = lowered(info.title ? info.title : song.title);
    key.artist = lowered(info.artist);
    key.album = lowered(info.album);
    key.artistText = info.artist;
    key.albumText = info.album;
    key.genreText = info.genre;
    if (info.album) {
        // The prefix tells names from keys: an album named 42 without a key becomes name:42, not
        // 42. A key without an album name is ignored.
        key.albumGroup = info.albumKey ? *info.albumKey : QStringLiteral("name:") + *info.album;
    }
    key.track = info.track;
    // A missing date becomes 0, the same value as the epoch itself.
    key.addedMs = info.dateAdded ? info.dateAdded->toMSecsSinceEpoch() : 0;
    key.recording = recordingFolders.contains(info);
    return key;
}

} // namespace

SongKeys SongKeys::of(const QList<MediaAssetPtr>& songs, const AudioInfoMap& infos) {
    SongKeys keys;
    keys.m_keys.reserve(songs.size());
    RecordingFolders recordingFolders;
    for (const MediaAssetPtr& song : songs) {
        keys.m_keys.insert(song->id, keyOf(*song, infos, recordingFolders));
    }
    return keys;
}

SongKey SongKeys::of(const MediaAsset& song, const AudioInfoMap& infos) {
    RecordingFolders recordingFolders;
    return keyOf(song, infos, recordingFolders);
}

const SongKey& SongKeys::at(const MediaAsset& song) const {
    // Static, so that the reference returned for an unknown id stays valid. A reference to a found
    // key must not be kept across a change of the table.
    static const SongKey empty;
    const auto found = m_keys.constFind(song.id);
    return found == m_keys.cend() ? empty : *found;
}

void SongKeys::remove(const QSet<QString>& ids) {
    for (const QString& id : ids) {
        m_keys.remove(id);
    }
}
