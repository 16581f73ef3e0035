/*
 * Mirrors the controller's queue as rows and turns its changes into the row signals a view needs.
 * sync() runs at construction and on each MusicController::changed, in passes whose order matters:
 * match entries to old rows, remove the unmatched, insert and move into the new order, then
 * refresh the contents. Row keys link the passes, and data() answers from the stored rows without
 * asking the controller.
 */
#include "app/music/music_queue_model.h"

#include "app/music/music_controller.h"

#include <algorithm>

MusicQueueModel::MusicQueueModel(QObject* parent)
    : MusicQueueModel(MusicController::instance(), parent) {}

MusicQueueModel::MusicQueueModel(MusicController& controller, QObject* parent)
    : QAbstractListModel(parent), m_controller(controller) {
    connect(&controller, &MusicController::changed, this, &MusicQueueModel::sync);
    sync();
}

MusicQueueModel::~MusicQueueModel() = default;

int MusicQueueModel::rowCount(const QModelIndex& parent) const {
    // A flat list must report no children under a valid parent.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MusicQueueModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case TitleRole:
        return row.title;
    case ArtistRole:
        return row.artist;
    case DurationRole:
        // QML numbers are doubles, so the 64-bit count is converted here.
        return double(row.durationMs);
    case CurrentRole:
        return row.current;
    case KeyRole:
        return row.key;
    case SongIdRole:
        return row.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> MusicQueueModel::roleNames() const {
    return {{TitleRole, "title"},     {ArtistRole, "artist"}, {DurationRole, "duration"},
            {CurrentRole, "current"}, {KeyRole, "key"},       {SongIdRole, "songId"}};
}

qint64 MusicQueueModel::keyAt(int row) const {
    // Keys are handed out from 1 upwards, so 0 cannot belong to a row.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).key : 0;
}

MusicQueueModel::Row MusicQueueModel::rowOf(int entry) const {
    // The entry must lie inside the controller's queue. The key stays 0 in the result, and sync()
    // fills it in.
    const PlayItem& item = m_controller.queue().at(entry);
    Row row;
    row.id = item.id();
    row.title = m_controller.titleOf(item);
    row.durationMs = item.duration().count();
    const auto info = m_controller.infos().constFind(item.id());
    // Looked-up details apply only to items with an asset; without a duration there, the item's
    // own stays.
    if (item.asset() && info != m_controller.infos().cend()) {
        row.artist = info->artist.value_or(QString());
        if (info->duration) {
            row.durationMs = info->duration->count();
        }
    }
    row.current = m_controller.active() && entry == m_controller.index();
    return row;
}

void MusicQueueModel::sync() {
    const QList<PlayItem> empty;
    // An inactive controller counts as an empty queue, so every row is removed.
    const QList<PlayItem>& queue = m_controller.active() ? m_controller.queue() : empty;
    const int oldCount = int(m_rows.size());

    // Match each new entry to an old row of the same song, the first unused one in order, so a
    // song standing twice keeps both its rows.
    QHash<QString, QList<int>> oldRowsById;
    for (int i = 0; i < m_rows.size(); ++i) {
        oldRowsById[m_rows.at(i).id].append(i);
    }
    // Key 0 marks an entry without an old row, which the build pass inserts.
    QList<qint64> keys(queue.size(), 0);
    QList<bool> kept(m_rows.size(), false);
    // Example: old rows A, B, A with keys 1, 2, 3 and a new queue A, C, A give keys 1, 0, 3. B's
    // row stays unkept and is removed, and C is inserted between the two A rows with a fresh key.
    for (int j = 0; j < queue.size(); ++j) {
        auto found = oldRowsById.find(queue.at(j).id());
        if (found != oldRowsById.end() && !found->isEmpty()) {
            const int old = found->takeFirst();
            kept[old] = true;
            keys[j] = m_rows.at(old).key;
        }
    }

    // Rows of songs that left, as contiguous ranges from the end.
    for (int i = int(m_rows.size()) - 1; i >= 0;) {
        if (kept.at(i)) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !kept.at(first - 1)) {
            --first;
        }
        // Working from the end leaves lower row numbers unchanged, so kept still matches the rows
        // not yet visited.
        beginRemoveRows({}, first, i);
        m_rows.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }

    // Build the new order front to back: rows before j are final, so a kept row is found at j or
    // later and moved up; a new song is inserted.
    for (int j = 0; j < queue.size(); ++j) {
        if (keys.at(j) == 0) {
            // A run of new songs goes in as one range.
            int last = j;
            while (last + 1 < queue.size() && keys.at(last + 1) == 0) {
                ++last;
            }
            beginInsertRows({}, j, last);
            for (int k = j; k <= last; ++k) {
                Row row = rowOf(k);
                row.key = m_nextKey++;
                m_rows.insert(k, std::move(row));
            }
            endInsertRows();
            j = last;
            continue;
        }
        int at = j;
        // The search ends inside the list: a nonzero key came from a kept row, and the rows before
        // j carry other keys.
        while (m_rows.at(at).key != keys.at(j)) {
            ++at;
        }
        if (at != j) {
            // Qt reads the destination as the row to insert before. As at is greater than j, that
            // agrees with QList::move.
            beginMoveRows({}, at, at, {}, j);
            m_rows.move(at, j);
            endMoveRows();
        }
    }

    // Texts and the current mark.
    for (int j = 0; j < m_rows.size(); ++j) {
        // m_rows and the queue now have equal length and order, so row j is entry j.
        Row fresh = rowOf(j);
        Row& row = m_rows[j];
        if (fresh.title != row.title || fresh.artist != row.artist ||
            fresh.durationMs != row.durationMs || fresh.current != row.current) {
            // rowOf() leaves the key at 0, so the row's own key is carried over.
            fresh.key = row.key;
            row = std::move(fresh);
            const QModelIndex changedAt = index(j);
            Q_EMIT dataChanged(changedAt, changedAt);
        }
    }
    // Compared once at the end: swapping one song for another changes rows but not the count.
    if (oldCount != m_rows.size()) {
        Q_EMIT countChanged();
    }
}
