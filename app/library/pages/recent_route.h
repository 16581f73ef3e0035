#pragma once

// What the home screen hands the recent page (RecentScreen): the library's videos as it holds
// them (without the videos of hidden folders) and the ids of the videos in hidden folders. The
// page reads it from its `route` property; the push that opened the page owns it until the page
// closed. UI thread.

#include "app/models/media_asset.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

class RecentRoute : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home screen")
    Q_PROPERTY(int videoCount READ videoCount CONSTANT FINAL)

public:
    RecentRoute(QList<MediaAssetPtr> videos, QSet<QString> hiddenIds, QObject* parent = nullptr)
        : QObject(parent), m_videos(std::move(videos)), m_hiddenIds(std::move(hiddenIds)) {}

    const QList<MediaAssetPtr>& videos() const { return m_videos; }
    const QSet<QString>& hiddenIds() const { return m_hiddenIds; }
    int videoCount() const { return static_cast<int>(m_videos.size()); }

private:
    QList<MediaAssetPtr> m_videos;
    QSet<QString> m_hiddenIds;
};
