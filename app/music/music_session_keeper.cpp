/*
 * Decides when the music session is written and turns a saved one back into a playable queue.
 * Writes go through storeWrite, so a failing store does not interrupt the caller. startAt sets the
 * base position that moved measures from, and moved calls startAt again once the step is reached.
 */
#include "app/music/music_session_keeper.h"

#include "app/music/music_logging.h"
#include "app/music/music_resume_store.h"

#include <exception>

using std::chrono::milliseconds;

namespace {

// Runs a store write; a refused write is logged and playback goes on.
template <class Write> void storeWrite(const char* what, Write write) {
    try {
        write();
    } catch (const std::exception& error) {
        qCWarning(lcMusic) << "Could not store" << what << ":" << error.what();
    }
}

milliseconds distance(milliseconds a, milliseconds b) {
    return a > b ? a - b : b - a;
}

} // namespace

void MusicSessionKeeper::saveQueue(const MusicQueue& queue) {
    // Without a session the stored queue stays as it was; removing it takes a call to clear.
    const std::optional<MusicQueue::Session> session = queue.session();
    if (session) {
        storeWrite("the music queue",
                   [&] { MusicSessionStore::saveQueue(session->ids, session->index); });
    }
}

void MusicSessionKeeper::clear() {
    storeWrite("the music session", [] { MusicSessionStore::clear(); });
}

std::optional<MusicRestorePlan>
MusicSessionKeeper::plan(const std::optional<MusicSession>& session,
                         const QHash<QString, MediaAssetPtr>& songs) {
    if (!session) {
        return std::nullopt;
    }
    MusicRestorePlan plan;
    std::optional<int> current;
    for (int k = 0; k < session->ids.size(); ++k) {
        const auto found = songs.constFind(session->ids.at(k));
        if (found == songs.cend() || !*found) {
            continue;
        }
        // The saved index counts missing songs too, so it is translated to the place in the
        // shortened list. With ids a, b, c, index 2 and b gone, c lands at index 1.
        if (k == session->index) {
            current = static_cast<int>(plan.items.size());
        }
        plan.items.append(PlayItem::asset(*found));
    }
    if (plan.items.isEmpty()) {
        return std::nullopt;
    }
    if (current) {
        plan.index = *current;
        plan.from = session->position;
    }
    return plan;
}

void MusicSessionKeeper::startAt(milliseconds position) {
    // Set before the write, so a refused write is not tried again until the position has moved
    // another step.
    m_savedPosition = position;
    storeWrite("the music position", [&] { MusicSessionStore::savePosition(position); });
}

void MusicSessionKeeper::moved(milliseconds position, milliseconds duration,
                               const std::optional<QString>& longSongId) {
    // The distance has no sign, so seeking back counts too: from a base of 10 s, both 5 s and 15 s
    // are written.
    if (distance(position, m_savedPosition) < kSaveStep) {
        return;
    }
    startAt(position);
    if (longSongId) {
        storeWrite("the song's position",
                   [&] { MusicResumeStore::note(*longSongId, position, duration); });
    }
}
