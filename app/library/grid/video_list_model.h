#pragma once

// The rows behind a VideoGrid (and the "Continue watching" row): one row per video in display
// order, with everything a tile shows already decided and formatted, so delegates only bind.
// Views create delegates only for the rows on screen, so a list of 50,000 videos costs only
// their data() calls; a change of the marks (selection, favourites, progress, NEW, sizes)
// updates the rows in place without a reset.
//
// Owns: the list of videos and the marks. Owned by the screen state that fills it. UI thread.

#include "app/models/media_asset.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

class VideoListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a screen state")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    using Sizes = QHash<QString, qint64>;

    enum Role {
        AssetIdRole = Qt::UserRole + 1,
        TitleRole,        // the title, or "Video" when it has none
        ThumbnailKeyRole, // ThumbnailCache::keyFor
        LengthTextRole,   // the length badge, "" for none
        ProgressRole,     // the watched fraction, -1 for none
        WatchedRole,      // the fraction shows the watched tick
        BarFractionRole,  // the filled part of the progress bar
        IsNewRole,
        SizeTextRole,    // formatBytes of the size, "" when unknown
        DescriptionRole, // VideoListTile::describe
        FavoriteRole,
        SelectedRole,
        HeroTagRole,
    };

    explicit VideoListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_videos.size()); }
    const QList<MediaAssetPtr>& videos() const { return m_videos; }
    // The video of the row, or null outside the list.
    MediaAssetPtr videoAt(int row) const;

    // Replaces the list (a reset).
    void setVideos(QList<MediaAssetPtr> videos);
    // Moves one row to the place `to` (its index once moved), without a reset: views keep their
    // delegates. False, changing nothing, when either index is outside the list or both agree.
    bool moveRow(int from, int to);
    // Takes one row out (without a reset).
    bool removeRowAt(int row);
    // The first part of each row's hero tag ("all", "continue", ...).
    void setHeroPrefix(const QString& prefix);
    void setProgress(QHash<QString, double> progress);
    void setNewIds(QSet<QString> ids);
    void setSizes(Sizes sizes);
    void setFavoriteIds(QSet<QString> ids);
    void setSelectedIds(QSet<QString> ids);

Q_SIGNALS:
    void countChanged();

private:
    void rowsChanged(const QList<int>& roles);

    QList<MediaAssetPtr> m_videos;
    QString m_heroPrefix;
    QHash<QString, double> m_progress;
    QSet<QString> m_newIds;
    Sizes m_sizes;
    QSet<QString> m_favoriteIds;
    QSet<QString> m_selectedIds;
};
