/*
 * Builds the page's rows by filtering the library's full folder list through the store's hidden
 * ids. The constructor starts the first load; show() clears one folder's mark and then runs the
 * same load, so the rows are replaced whole and not edited in place. Both coroutines take an alive
 * token before their first wait and test it before touching members again.
 */
#include "app/account/hidden_folders_screen_state.h"

#include "app/async/detach.h"
#include "app/library/library_service.h"
#include "app/library/stores/hidden_folders_store.h"

#include <QSet>

#include <QVariantMap>
#include <exception>

namespace {
HiddenFoldersScreenState::FolderSource& folderSource() {
    static HiddenFoldersScreenState::FolderSource value;
    return value;
}
} // namespace

HiddenFoldersScreenState::HiddenFoldersScreenState(QObject* parent) : QObject(parent) {
    async::detach(load(), QStringLiteral("hidden folders load"));
}

void HiddenFoldersScreenState::setFolderSourceForTesting(FolderSource source) {
    folderSource() = std::move(source);
}

QCoro::Task<void> HiddenFoldersScreenState::load() {
    const async::AliveToken alive = m_alive.token();
    QList<MediaFolderPtr> all;
    try {
        auto fetching = folderSource() ? folderSource()() : LibraryService::fetchFolders();
        all = co_await fetching;
    } catch (const std::exception& error) {
        // Nothing to list; the folders stay hidden in the store.
        qWarning("The folders for the hidden-folders page could not be read: %s", error.what());
    }
    if (!alive.alive()) {
        co_return;
    }
    // Read after the wait, so the filter uses the store's ids of this moment and not those from
    // when the fetch began.
    const QStringList hidden = HiddenFoldersStore::hiddenFolderIds();
    const QSet<QString> hiddenIds(hidden.cbegin(), hidden.cend());
    QVariantList rows;
    for (const MediaFolderPtr& folder : all) {
        if (folder && hiddenIds.contains(folder->id)) {
            rows.append(QVariantMap{{QStringLiteral("id"), folder->id},
                                    {QStringLiteral("name"), folder->name}});
        }
    }
    m_folders = rows;
    // Reached after a failed read too, with no rows, so the page does not stay in its loading
    // state.
    m_loading = false;
    Q_EMIT changed();
}

void HiddenFoldersScreenState::show(const QString& folderId) {
    async::detach(showAndLoad(folderId), QStringLiteral("hidden folder shown"));
}

QCoro::Task<void> HiddenFoldersScreenState::showAndLoad(QString folderId) {
    const async::AliveToken alive = m_alive.token();
    auto unhiding = HiddenFoldersStore::setHidden(std::move(folderId), false);
    co_await unhiding;
    if (alive.alive()) {
        co_await load();
    }
}
