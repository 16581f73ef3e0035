#pragma once

// Keeps the music session in the preferences store while music plays, so that the queue
// survives a restart: the queue and its current song on every change, the position whenever it
// moved kSaveStep from the last write, the position of a long library song for its resume, and
// the queue to rebuild from a saved session at start. A refused write is logged and playback
// goes on. UI thread.

#include "app/models/media_asset.h"
#include "app/models/play_item.h"
#include "app/music/music_queue.h"
#include "app/music/music_session_store.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// The queue rebuilt from a saved session, to start paused at `from` in the song at `index`.
struct MusicRestorePlan {
    QList<PlayItem> items;
    int index = 0;
    std::chrono::milliseconds from{0};
};

class MusicSessionKeeper {
public:
    // The session position is written when the position moved this far from the last write.
    static constexpr std::chrono::seconds kSaveStep{5};

    // Writes the queue's ids and current index (nothing for an empty queue).
    static void saveQueue(const MusicQueue& queue);
    // Forgets the saved session.
    static void clear();
    // The songs of the saved session that are still in `songs`, in order; the saved position
    // only when its current song is among them (else the first song from its beginning). None
    // without a session or without any of its songs.
    static std::optional<MusicRestorePlan> plan(const std::optional<MusicSession>& session,
                                                const QHash<QString, MediaAssetPtr>& songs);

    // A song starts at `position`: written at once and the base of the next step.
    void startAt(std::chrono::milliseconds position);
    // The position moved: written when kSaveStep or more from the last write, and then also
    // noted for `longSongId`'s resume (a long library song's id, else none).
    void moved(std::chrono::milliseconds position, std::chrono::milliseconds duration,
               const std::optional<QString>& longSongId);

private:
    std::chrono::milliseconds m_savedPosition{0};
};
