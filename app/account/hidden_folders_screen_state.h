#pragma once

// The state of the hidden-folders page: the library's video folders whose ids are hidden, in the
// order the library gives them (a hidden folder whose videos are gone is not listed and stays
// hidden), and "Show", which unhides one and loads again. Owns: the rows shown. Made by its
// view; UI thread.

#include "app/async/alive_guard.h"
#include "app/models/media_folder.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class HiddenFoldersScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    // Each row: {"id", "name"}.
    Q_PROPERTY(QVariantList folders READ folders NOTIFY changed FINAL)

public:
    explicit HiddenFoldersScreenState(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    const QVariantList& folders() const { return m_folders; }

    // Unhides the folder and loads the list again.
    Q_INVOKABLE void show(const QString& folderId);

    // The load of the list; completes when it is shown.
    QCoro::Task<void> load();

    // Replaces LibraryService::fetchFolders (tests); empty restores it.
    using FolderSource = std::function<QCoro::Task<QList<MediaFolderPtr>>()>;
    static void setFolderSourceForTesting(FolderSource source);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> showAndLoad(QString folderId);

    bool m_loading = true;
    QVariantList m_folders;
    async::AliveGuard m_alive;
};
