#pragma once

// The Favorites tab of the home screen: the favourite videos that match the search, sorted like
// the Videos tab, in a grid or list of their own (no NEW marks, hero tags "favorites:..."). A tap
// plays the tab's list from the video outside selection and toggles it inside; a long press
// starts or toggles the selection; the star unmarks a favourite, which leaves the tab at once.
//
// Owns: its video model. Reaches the screen through its HomeTabHost, which outlives it. UI thread.

#include "app/library/grid/video_list_model.h"
#include "app/library/home/home_tab_host.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class FavoritesTabState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the home screen")
    Q_PROPERTY(VideoListModel* videos READ videos CONSTANT FINAL)

public:
    static inline const QString kHeroPrefix = QStringLiteral("favorites");

    explicit FavoritesTabState(HomeTabHost& host, QObject* parent = nullptr);

    VideoListModel* videos() { return &m_videos; }

    // Takes the list and the marks from the screen (the selected ids given as a set).
    void update(const QSet<QString>& selected);

    Q_INVOKABLE void tap(int row);
    Q_INVOKABLE void longPress(int row);
    Q_INVOKABLE void toggleFavoriteAt(int row);

private:
    HomeTabHost& m_host;
    VideoListModel m_videos;
};
