/*
 * Shows and edits one stored playlist. load() reads its ids into m_ids and resolves them through
 * m_byId, filled from the route, to build the rows; an id without a video keeps its place in m_ids
 * but gets no row. A row number is therefore not an index into m_ids. Reordering and removing
 * change the rows and m_ids first and then write to the store.
 */
#include "app/library/pages/playlist_screen_state.h"

#include "app/async/detach.h"
#include "app/library/actions/video_actions.h"
#include "app/library/grid/video_grid.h"
#include "app/library/stores/playlist_store.h"

#include <QSet>

PlaylistScreenState::PlaylistScreenState(QObject* parent) : QObject(parent) {
    m_rows.setHeroPrefix(QStringLiteral("playlist"));
}

void PlaylistScreenState::setRoute(PlaylistRoute* route) {
    if (route == m_route) {
        return;
    }
    m_route = route;
    // The map must be filled before reload() below, since load() finds its videos only through it.
    m_byId.clear();
    if (route) {
        m_playlistId = route->playlistId();
        m_name = route->name();
        for (const MediaAssetPtr& video : route->videos()) {
            m_byId.insert(video->id, video);
        }
    }
    Q_EMIT changed();
    if (m_completed) {
        reload();
    }
}

void PlaylistScreenState::componentComplete() {
    m_completed = true;
    if (m_route) {
        reload();
    }
}

void PlaylistScreenState::reload() {
    async::detach(load(), QStringLiteral("playlist load"));
}

QCoro::Task<void> PlaylistScreenState::load() {
    const async::AliveToken alive = m_alive.token();
    const std::optional<Playlist> playlist = PlaylistStore::videos().byId(m_playlistId);
    if (!alive.alive()) {
        co_return;
    }
    if (!playlist) {
        Q_EMIT closeRequested();
        co_return;
    }
    m_name = playlist->name;
    m_ids = playlist->items;
    QList<MediaAssetPtr> shown;
    // An id listed twice in the playlist gets two rows.
    for (const QString& id : m_ids) {
        if (MediaAssetPtr video = m_byId.value(id)) {
            shown.append(std::move(video));
        }
    }
    m_loading = false;
    if (m_rows.videos() != shown) {
        m_rows.setVideos(std::move(shown));
    }
    Q_EMIT changed();
}

void PlaylistScreenState::play(int index, bool shuffle) {
    const QList<MediaAssetPtr> shown = m_rows.videos();
    if (index < 0 || index >= shown.size()) {
        return;
    }
    PlayOptions options;
    options.shuffle = shuffle;
    options.heroTag = VideoGrid::heroTagFor(QStringLiteral("playlist"), *shown.at(index));
    async::detach(playVideos(this, shown, index, std::move(options)),
                  QStringLiteral("playlist play"));
}

void PlaylistScreenState::dragMove(int from, int to) {
    m_rows.moveRow(from, to);
}

QStringList PlaylistScreenState::shownIds() const {
    QStringList ids;
    ids.reserve(m_rows.count());
    for (const MediaAssetPtr& video : m_rows.videos()) {
        ids.append(video->id);
    }
    return ids;
}

// Keeps ids that have no row from being lost when the order is stored. Shown [C, A] with stored
// [A, X, C] gives [C, A, X].
QStringList PlaylistScreenState::storedOrder(const QStringList& shown, const QStringList& stored) {
    QStringList order = shown;
    const QSet<QString> onScreen(shown.cbegin(), shown.cend());
    for (const QString& id : stored) {
        if (!onScreen.contains(id)) {
            order.append(id);
        }
    }
    return order;
}

void PlaylistScreenState::reorder(int oldIndex, int newIndex) {
    const int count = m_rows.count();
    // newIndex may equal count, which means a drop below the last row; oldIndex must name an
    // existing row.
    if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count) {
        return;
    }
    // Taking the row out shifts the later ones up by one. In [A, B, C], moving 0 to 3 becomes a
    // move to 2 and gives [B, C, A].
    if (oldIndex < newIndex) {
        --newIndex;
    }
    // The drag's steps may have moved the row already: find where it is now. The row that was
    // first at oldIndex is the one whose id sits there in the stored order of the shown rows.
    QStringList before;
    for (const QString& id : m_ids) {
        if (m_byId.contains(id)) {
            before.append(id);
        }
    }
    if (oldIndex >= before.size()) {
        return;
    }
    QStringList after = before;
    after.move(oldIndex, newIndex);
    // Bring the rows into that order with moves only.
    for (int target = 0; target < after.size() && target < m_rows.count(); ++target) {
        // Rows above target are already settled, so the search starts just below it. If the drag
        // steps have already produced the final order, every row matches and nothing moves.
        if (m_rows.videoAt(target)->id != after.at(target)) {
            for (int at = target + 1; at < m_rows.count(); ++at) {
                if (m_rows.videoAt(at)->id == after.at(target)) {
                    m_rows.moveRow(at, target);
                    break;
                }
            }
        }
    }
    // Updated before the store is called, so that another reorder straight after starts from this
    // order.
    m_ids = storedOrder(after, m_ids);
    Q_EMIT changed();
    async::detach(PlaylistStore::videos().setOrder(m_playlistId, m_ids),
                  QStringLiteral("playlist order"));
}

void PlaylistScreenState::remove(int row) {
    async::detach(removeTask(row), QStringLiteral("playlist remove"));
}

// The entry leaves the page before the store is asked, so the removal shows at once. No member is
// touched after the wait, which is why no alive token is taken.
QCoro::Task<void> PlaylistScreenState::removeTask(int row) {
    const MediaAssetPtr video = m_rows.videoAt(row);
    if (!video) {
        co_return;
    }
    const QString id = video->id;
    m_rows.removeRowAt(row);
    m_ids.removeAll(id);
    Q_EMIT changed();
    auto removing = PlaylistStore::videos().removeVideo(m_playlistId, id);
    co_await removing;
}
