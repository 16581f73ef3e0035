#pragma once

// What the Playlists tab hands the playlist page (PlaylistScreen): the playlist's id and the
// library's videos as the home screen holds them (without the videos of hidden folders). The
// page reads it from its `route` property; the push that opened the page owns it until the page
// closed. UI thread.

#include "app/models/media_asset.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PlaylistRoute : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Playlists tab")
    Q_PROPERTY(QString playlistId READ playlistId CONSTANT FINAL)
    Q_PROPERTY(QString name READ name CONSTANT FINAL)

public:
    PlaylistRoute(QString playlistId, QString name, QList<MediaAssetPtr> videos,
                  QObject* parent = nullptr)
        : QObject(parent), m_playlistId(std::move(playlistId)), m_name(std::move(name)),
          m_videos(std::move(videos)) {}

    const QString& playlistId() const { return m_playlistId; }
    // The name when the tab was tapped (the page loads the playlist itself).
    const QString& name() const { return m_name; }
    const QList<MediaAssetPtr>& videos() const { return m_videos; }

private:
    QString m_playlistId;
    QString m_name;
    QList<MediaAssetPtr> m_videos;
};
