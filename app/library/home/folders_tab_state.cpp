/*
 * Filters the library's folders and created paths into the row model, and runs the row actions as
 * detached coroutines. Each action turns its row into a folder or path first, so later row changes
 * can't redirect it. The coroutines hold the environment by shared pointer and check the alive
 * token after a wait before they use the tab or its host again. Changes reach the rows through the
 * host's loadLibrary(), not by editing the model here.
 */
#include "app/library/home/folders_tab_state.h"

#include "app/async/detach.h"
#include "app/l10n/app_strings.h"
#include "app/library/actions/file_ops_service.h"
#include "app/library/home/library_lists.h"

#include <QPointer>

FoldersTabState::FoldersTabState(HomeTabHost& host, QObject* parent)
    : QObject(parent), m_host(host) {}

void FoldersTabState::update() {
    const LibrarySnapshot& library = m_host.library();
    const QString query = m_host.query();
    QList<MediaFolderPtr> folders;
    for (const MediaFolderPtr& folder : library.folders) {
        // Hidden folders stay out whatever the search says; the name is tested only for the
        // others.
        if (!library.hiddenFolderIds.contains(folder->id) &&
            LibraryLists::matches(query, folder->name)) {
            folders.append(folder);
        }
    }
    QStringList created;
    for (const QString& path : library.emptyCreatedFolders) {
        if (LibraryLists::matches(query, FileOpsService::nameOf(path))) {
            created.append(path);
        }
    }
    // The full folder list goes along as the known folders, so a search that narrows 50 folders to
    // 1 keeps the counts already fetched for the other 49.
    m_rows.setRows(std::move(folders), std::move(created), library.folders);
}

void FoldersTabState::open(int row) {
    // Null for a created row or a row out of range, so opening one does nothing; hide() relies on
    // the same.
    if (MediaFolderPtr folder = m_rows.folderAt(row)) {
        async::detach(openFolder(std::move(folder)), QStringLiteral("folders tab open"));
    }
}

void FoldersTabState::hide(int row) {
    if (MediaFolderPtr folder = m_rows.folderAt(row)) {
        async::detach(confirmHideFolder(std::move(folder)), QStringLiteral("folders tab hide"));
    }
}

void FoldersTabState::removeCreated(int row) {
    // The reverse of open(): only created rows have a path here, so a folder row can't be removed
    // this way.
    if (std::optional<QString> path = m_rows.createdPathAt(row)) {
        async::detach(removeCreatedFolder(std::move(*path)), QStringLiteral("folders tab remove"));
    }
}

void FoldersTabState::createFolder() {
    async::detach(promptNewFolder(), QStringLiteral("folders tab new folder"));
}

QCoro::Task<void> FoldersTabState::openFolder(MediaFolderPtr folder) {
    const async::AliveToken alive = m_alive.token();
    auto env = m_host.environment();
    auto opening = env->openFolder(std::move(folder));
    co_await opening;
    // The tab may go away while the folder's page is open, and again during the settings reload,
    // so the token is checked before each use of the host.
    if (alive.alive()) {
        // The folder screen shares the sort order (read by the load), the list mode and the
        // grid columns, and may have changed them.
        auto viewing = m_host.reloadViewSettings();
        co_await viewing;
    }
    if (alive.alive()) {
        co_await m_host.loadLibrary();
    }
}

QCoro::Task<void> FoldersTabState::confirmHideFolder(MediaFolderPtr folder) {
    const async::AliveToken alive = m_alive.token();
    auto env = m_host.environment();
    auto asking = env->hasPin();
    const bool pin = co_await asking;
    if (!alive.alive()) {
        co_return;
    }
    const AppStrings& texts = AppStrings::of(this);
    // Without a PIN the flow ends here and the folder stays visible; setting one does not resume
    // the hiding.
    if (!pin) {
        // The action may be pressed long after this coroutine has ended, so it holds a guarded
        // pointer, which turns null when the tab is destroyed.
        QPointer<FoldersTabState> self(this);
        env->showLastingMessage(texts.setPinFirst(), texts.setPinAction(), [self] {
            if (self) {
                self->m_host.openSettings();
            }
        });
        co_return;
    }
    auto confirming = env->confirmHideFolder(this, folder->name);
    // A declined question ends the flow with nothing hidden and no reload.
    if (!co_await confirming) {
        co_return;
    }
    // Uses only the environment and the folder held by this coroutine, so a confirmed hide goes
    // through even if the tab has gone; just the reload needs the tab.
    auto hiding = env->hideFolder(folder->id);
    co_await hiding;
    if (alive.alive()) {
        co_await m_host.loadLibrary();
    }
}

QCoro::Task<void> FoldersTabState::removeCreatedFolder(QString path) {
    const async::AliveToken alive = m_alive.token();
    auto env = m_host.environment();
    auto removing = env->removeCreatedFolder(std::move(path));
    co_await removing;
    if (alive.alive()) {
        co_await m_host.loadLibrary();
    }
}

QCoro::Task<void> FoldersTabState::promptNewFolder() {
    const async::AliveToken alive = m_alive.token();
    auto env = m_host.environment();
    auto prompting = env->promptNewFolder(this);
    const std::optional<QString> created = co_await prompting;
    // No value means no folder was made, so there is nothing to reload.
    if (created && alive.alive()) {
        co_await m_host.loadLibrary();
    }
}
