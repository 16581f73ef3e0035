#pragma once

// The rows of the Folders tab: one per folder shown, then one per created folder that holds no
// video yet. A folder row's picture (its first video) and its count are fetched from the folder
// only when a view first asks for the row, a few at a time after the event loop turns, so 2,000
// folders cost nothing until they scroll into view; until then the row reads "… videos" over a
// folder icon. An answer for a folder the model no longer shows is dropped. The answers are kept
// per folder object while the folder stays in the list, so a search does not fetch again.
//
// Owns: the rows and the fetched picture and count of each folder. UI thread.

#include "app/models/media_asset.h"
#include "app/models/media_folder.h"

#include "app/async/alive_guard.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class FolderListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the Folders tab")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // the folder id, or "empty:" and the created path
        NameRole,
        CountTextRole,  // "… videos" until counted, "1 video", "n videos"; the empty row's note
        PictureKeyRole, // the first video's picture, "" for none (yet)
        IsCreatedRole,  // a created folder without videos
    };

    explicit FolderListModel(QObject* parent = nullptr);
    ~FolderListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_folders.size() + m_created.size()); }
    // The folder of a folder row, or null.
    MediaFolderPtr folderAt(int row) const;
    // The created path of an empty created row, or none.
    std::optional<QString> createdPathAt(int row) const;

    // Replaces the rows (a reset, unless they are the same). Answers kept for folders that are
    // not in `known` are forgotten.
    void setRows(QList<MediaFolderPtr> folders, QStringList createdPaths,
                 const QList<MediaFolderPtr>& known);

    // Fetches started so far (tests, the benchmark).
    int fetchesStarted() const { return m_fetchesStarted; }

Q_SIGNALS:
    void countChanged();

private:
    struct Fetched {
        bool started = false;
        std::optional<qsizetype> count;
        MediaAssetPtr first;
    };

    void requestFetch(const MediaFolderPtr& folder) const;
    void startFetches();
    QCoro::Task<void> fetch(MediaFolderPtr folder);
    int rowOf(const MediaFolder* folder) const;

    QList<MediaFolderPtr> m_folders;
    QStringList m_created;
    // Folder object to its row, for the answers.
    QHash<const MediaFolder*, int> m_rowOf;
    // Mutable: data() starts a row's fetch the first time a view asks for it.
    mutable QHash<const MediaFolder*, Fetched> m_fetched;
    mutable QList<MediaFolderPtr> m_pending;
    mutable bool m_flushQueued = false;
    int m_fetchesStarted = 0;
    // Last: it dies first, so a fetch answering during destruction sees the model as gone.
    async::AliveGuard m_alive;
};
