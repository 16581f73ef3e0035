/*
 * Keeps at most one upcoming song appended behind the playing one. sync() and dropFinished() queue
 * coroutine steps on m_chain, while withdraw() and takeOver() change the shared state at once,
 * even while a step is suspended. Steps therefore compare counters after waiting: m_gen shows a
 * newer sync or withdrawal, m_epoch a withdrawal alone.
 */
#include "app/music/music_preload.h"

#include "app/async/detach.h"
#include "app/music/music_logging.h"
#include "app/platform/abstract_media_player.h"

#include <exception>

namespace {

// Runs a queued step whose failure (a player error, the queue closing) is only logged.
void runStep(QCoro::Task<void>&& step, const char* what) {
    // The lambda takes the task and name as parameters because those live in the coroutine frame;
    // captures would die with the temporary closure.
    async::detach(
        [](QCoro::Task<void> task, const char* name) -> QCoro::Task<void> {
            try {
                co_await task;
            } catch (const std::exception& error) {
                qCDebug(lcMusic) << name << "ended:" << error.what();
            }
        }(std::move(step), what),
        QString::fromLatin1(what));
}

} // namespace

MusicPreload::MusicPreload(PlayerSource player, Wish wish)
    : m_player(std::move(player)), m_wish(std::move(wish)) {}

MusicPreload::~MusicPreload() = default;

void MusicPreload::sync() {
    // The number is fixed when queueing: if three syncs queue up as 1, 2 and 3 before a step runs,
    // just step 3 passes the check.
    const quint64 gen = ++m_gen;
    runStep(m_chain.run([this, gen] { return step(gen); }), "music preload");
}

void MusicPreload::withdraw() {
    m_pending = false;
    m_preloadedId.reset();
    ++m_gen;
    ++m_epoch;
}

std::optional<QString> MusicPreload::takeOver() {
    // Clearing the id while reading it keeps a later step from removing the entry that now plays.
    return std::exchange(m_preloadedId, std::nullopt);
}

void MusicPreload::dropFinished(std::function<bool()> current) {
    runStep(m_chain.run([this, current = std::move(current)] { return dropStep(current); }),
            "music preload drop");
}

QCoro::Task<void> MusicPreload::step(quint64 gen) {
    const async::AliveToken alive = m_alive.token();
    const PreloadWish wish = m_wish();
    if (m_gen != gen || !wish.allowed) {
        co_return;
    }
    const std::optional<QString> wanted =
        wish.song ? std::optional<QString>(wish.song->id()) : std::nullopt;
    m_pending = false;
    if (wanted == m_preloadedId) {
        co_return;
    }
    AbstractMediaPlayer& player = m_player();
    if (m_preloadedId) {
        m_preloadedId.reset();
        const MediaPlaylist& playlist = player.state().playlist;
        // Entry 1 is the preloaded song only while entry 0 plays; once the player has moved on,
        // removing it would cut off the playing song.
        if (playlist.entries.size() >= 2 && playlist.index == 0) {
            co_await player.removeAt(1);
            if (!alive.alive()) {
                co_return;
            }
        }
    }
    if (!wanted) {
        co_return;
    }
    if (!wish.ready) {
        m_pending = true;
        co_return;
    }
    const std::optional<QString> file = co_await wish.song->asset()->file();
    // The wait for the file may outlast the object, so the token is tested before any member is
    // read.
    if (!alive.alive() || !file || m_gen != gen || !m_wish().allowed) {
        co_return;
    }
    const quint64 epoch = m_epoch;
    co_await player.append(*file);
    if (!alive.alive() || m_epoch != epoch) {
        co_return;
    }
    // Kept even when a newer sync came meanwhile: that step, queued behind this one, then finds
    // the entry and withdraws it if it is not wanted.
    m_preloadedId = wanted;
}

QCoro::Task<void> MusicPreload::dropStep(std::function<bool()> current) {
    AbstractMediaPlayer& player = m_player();
    const MediaPlaylist& playlist = player.state().playlist;
    // Tested when the step runs, not when it was queued. From [A, B] at index 1, A goes and B
    // becomes entry 0, the layout step() relies on.
    if (current() && playlist.index == 1 && playlist.entries.size() >= 2) {
        co_await player.removeAt(0);
    }
}
