/*
 * Serves folder rows followed by created-path rows, and loads a folder's count and first video the
 * first time a view asks for its row. data() queues the folder, a zero timer starts the queued
 * fetches once the event loop turns, and each fetch stores its answer by folder address and
 * announces the changed row. setRows() prunes those answers and rebuilds the address-to-row index,
 * so an answer finds its row even if the list changed meanwhile.
 */
#include "app/library/home/folder_list_model.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/actions/file_ops_service.h"
#include "app/library/thumbnails/thumbnail_cache.h"
#include "app/library/thumbnails/thumbnail_requests.h"

#include <QTimer>

#include <exception>

namespace {
// A created row has no folder id, so its key is this prefix and the path; a folder row's key is
// the bare id.
const QString kCreatedPrefix = QStringLiteral("empty:");
} // namespace

FolderListModel::FolderListModel(QObject* parent) : QAbstractListModel(parent) {}

FolderListModel::~FolderListModel() = default;

int FolderListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= count()) {
        return {};
    }
    // Created rows follow the folders: with 3 folders and 2 created paths, row 4 is m_created[1].
    if (row >= m_folders.size()) {
        const QString& path = m_created.at(row - m_folders.size());
        switch (role) {
        case KeyRole:
            return kCreatedPrefix + path;
        case NameRole:
            return FileOpsService::nameOf(path);
        case CountTextRole:
            return AppStrings::current().emptyCreatedFolder();
        case PictureKeyRole:
            return QString();
        case IsCreatedRole:
            return true;
        default:
            return {};
        }
    }
    const MediaFolderPtr& folder = m_folders.at(row);
    // The first ask inserts an empty entry. The reference stays valid through requestFetch(),
    // which looks up the same key and so inserts nothing.
    const Fetched& fetched = m_fetched[folder.get()];
    // Asking for any role of a folder row starts its fetch, not just the count or the picture.
    if (!fetched.started) {
        requestFetch(folder);
    }
    switch (role) {
    case KeyRole:
        return folder->id;
    case NameRole:
        return folder->name;
    case CountTextRole:
        // The test is on the optional, not the number: a counted 0 is passed on as 0, and only an
        // unknown count as nullopt.
        return AppStrings::current().videoCount(
            fetched.count ? std::optional<int>(static_cast<int>(*fetched.count)) : std::nullopt);
    case PictureKeyRole:
        if (!fetched.first) {
            return QString();
        }
        // The picture's loader finds the asset of the key only while a row shows it.
        ThumbnailRequests::instance().remember(fetched.first);
        return ThumbnailCache::keyFor(*fetched.first);
    case IsCreatedRole:
        return false;
    default:
        return {};
    }
}

QHash<int, QByteArray> FolderListModel::roleNames() const {
    return {{KeyRole, "key"},
            {NameRole, "name"},
            {CountTextRole, "countText"},
            {PictureKeyRole, "pictureKey"},
            {IsCreatedRole, "isCreated"}};
}

MediaFolderPtr FolderListModel::folderAt(int row) const {
    return row >= 0 && row < m_folders.size() ? m_folders.at(row) : nullptr;
}

std::optional<QString> FolderListModel::createdPathAt(int row) const {
    // Negative for a folder row. With 3 folders, row 2 gives -1 and no path, row 3 gives the first
    // created path.
    const int created = row - static_cast<int>(m_folders.size());
    if (created < 0 || created >= m_created.size()) {
        return std::nullopt;
    }
    return m_created.at(created);
}

void FolderListModel::setRows(QList<MediaFolderPtr> folders, QStringList createdPaths,
                              const QList<MediaFolderPtr>& known) {
    // Answers of folders that left the library go; those still known stay for a later search.
    QSet<const MediaFolder*> keep;
    // The answers are keyed by raw address, so entries of dropped folders must go: a new folder
    // could be allocated at an old address and inherit the wrong count. This runs before the
    // comparison below, so it happens even when the rows stay the same.
    keep.reserve(known.size());
    for (const MediaFolderPtr& folder : known) {
        keep.insert(folder.get());
    }
    m_fetched.removeIf([&keep](QHash<const MediaFolder*, Fetched>::iterator entry) {
        return !keep.contains(entry.key());
    });
    m_pending.removeIf([&keep](const MediaFolderPtr& f) { return !keep.contains(f.get()); });

    if (folders == m_folders && createdPaths == m_created) {
        return;
    }
    // Taken before the lists are replaced, since count() reads them. Going from 3 folders and 1
    // created path to 2 and 2 resets the model but emits no countChanged.
    const int before = count();
    beginResetModel();
    m_folders = std::move(folders);
    m_created = std::move(createdPaths);
    // Rebuilt inside the reset, so the index already fits the new rows when views ask again after
    // endResetModel().
    m_rowOf.clear();
    m_rowOf.reserve(m_folders.size());
    for (int row = 0; row < m_folders.size(); ++row) {
        m_rowOf.insert(m_folders.at(row).get(), row);
    }
    endResetModel();
    if (count() != before) {
        Q_EMIT countChanged();
    }
}

void FolderListModel::requestFetch(const MediaFolderPtr& folder) const {
    // Set before the fetch runs, so further roles asked for the same row don't queue the folder
    // twice.
    m_fetched[folder.get()].started = true;
    m_pending.append(folder);
    // One timer serves the whole batch: ten rows asked for in one turn make ten pending folders
    // and one call of startFetches().
    if (!m_flushQueued) {
        m_flushQueued = true;
        // Not inside data(): the answers change rows, which a view must not see while it asks.
        QTimer::singleShot(0, const_cast<FolderListModel*>(this), &FolderListModel::startFetches);
    }
}

void FolderListModel::startFetches() {
    // The flag and the list are cleared before any fetch starts. A fetch that finishes at once
    // emits dataChanged, and a view may answer by asking for new rows, which then join a fresh
    // batch instead of the list being walked.
    m_flushQueued = false;
    const QList<MediaFolderPtr> pending = std::exchange(m_pending, {});
    for (const MediaFolderPtr& folder : pending) {
        ++m_fetchesStarted;
        async::detach(fetch(folder), QStringLiteral("folder row"));
    }
}

// Takes the folder by value: the coroutine's copy keeps the object alive, so its address stays a
// valid key across the waits.
QCoro::Task<void> FolderListModel::fetch(MediaFolderPtr folder) {
    // Taken before the first wait, because the model may be destroyed during one; no member is
    // touched afterwards until the token is checked.
    const async::AliveToken alive = m_alive.token();
    std::optional<qsizetype> count;
    MediaAssetPtr first;
    try {
        // Both requests are made before either is awaited. If one fails, both answers are dropped,
        // so a row never shows a count from a half-failed fetch.
        auto counting = folder->assetCount();
        auto firstOne = folder->assets(1);
        count = co_await counting;
        const QList<MediaAssetPtr> assets = co_await firstOne;
        if (!assets.isEmpty()) {
            first = assets.first();
        }
    } catch (const std::exception&) {
        // The row keeps its folder icon and "… videos".
        count.reset();
        first.reset();
    }
    if (!alive.alive()) {
        co_return;
    }
    // The row is looked up only now, since a reset during the waits may have moved or removed it.
    const int row = rowOf(folder.get());
    // The entry has to go as well: left with started set, it would keep data() from fetching when
    // a search shows the folder again.
    if (row < 0) {
        // The folder is no longer shown; a later view of it fetches again.
        m_fetched.remove(folder.get());
        co_return;
    }
    // Looked up afresh, as setRows() may have pruned the entry during the waits. Setting started
    // again covers that case and prevents a second fetch.
    Fetched& fetched = m_fetched[folder.get()];
    fetched.started = true;
    fetched.count = count;
    fetched.first = std::move(first);
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {CountTextRole, PictureKeyRole});
}

int FolderListModel::rowOf(const MediaFolder* folder) const {
    return m_rowOf.value(folder, -1);
}
