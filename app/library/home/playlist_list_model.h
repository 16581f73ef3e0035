#pragma once

// The rows of the Playlists tab: one per playlist shown, with its name, the number of its items
// that are videos of the library (videos gone or hidden are not counted) and the picture of its
// first such video. Rows are decided when the tab's list changes, so delegates only bind.
//
// Owns: the rows. UI thread.

#include "app/library/playlist.h"
#include "app/models/media_asset.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QtQml/qqmlregistration.h>

class PlaylistListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the Playlists tab")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        CountTextRole,  // "1 video", "n videos"
        PictureKeyRole, // "" when no item is a library video
    };

    struct Row {
        Playlist playlist;
        int videos = 0;
        MediaAssetPtr first;
        bool operator==(const Row&) const = default;
    };

    explicit PlaylistListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    const QList<Row>& rows() const { return m_rows; }
    // The playlist of the row, or none.
    std::optional<Playlist> playlistAt(int row) const;

    // Counts each playlist's library videos and finds its first; a reset unless nothing changed.
    void setPlaylists(const QList<Playlist>& playlists,
                      const QHash<QString, MediaAssetPtr>& videosById);

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};
