#pragma once

// The Folders tab of the home screen: the folders that hold videos (hidden ones left out) whose
// name matches the search, then the created folders still without videos whose name matches;
// opening a folder's page, hiding a folder, forgetting an empty created folder, and the
// floating button's new folder. Every change reloads the library.
//
// Hiding needs a PIN to exist (the PIN guards showing hidden folders again, in the settings):
// without one the lasting message "Set a PIN in Settings first to hide a folder" offers
// "Set PIN"; with one "Hide folder?" asks first.
//
// Owns: its row model. Reaches the screen through its HomeTabHost, which outlives it. UI thread.

#include "app/library/home/folder_list_model.h"
#include "app/library/home/home_tab_host.h"

#include "app/async/alive_guard.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class FoldersTabState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the home screen")
    Q_PROPERTY(FolderListModel* rows READ rows CONSTANT FINAL)

public:
    explicit FoldersTabState(HomeTabHost& host, QObject* parent = nullptr);

    FolderListModel* rows() { return &m_rows; }

    // Takes the rows from the screen's library and search.
    void update();

    // A tap: the folder's page, then a reload.
    Q_INVOKABLE void open(int row);
    // "Hide" and a long press (or right-click) on a folder row.
    Q_INVOKABLE void hide(int row);
    // The close button of an empty created folder's row.
    Q_INVOKABLE void removeCreated(int row);
    // The floating button "Create new folder".
    Q_INVOKABLE void createFolder();

    QCoro::Task<void> openFolder(MediaFolderPtr folder);
    QCoro::Task<void> confirmHideFolder(MediaFolderPtr folder);
    QCoro::Task<void> removeCreatedFolder(QString path);
    QCoro::Task<void> promptNewFolder();

private:
    HomeTabHost& m_host;
    FolderListModel m_rows;
    async::AliveGuard m_alive;
};
