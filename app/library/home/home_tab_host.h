#pragma once

// What the home screen's tab states and its selection bar reach of the screen: the environment,
// the loaded library as it is applied now, the derived lists under the current search, the
// selection, and the screen's operations (reload, settings, playing, the favourite mark).
// LibraryScreenState implements it; a tab's tests use a fake. UI thread.

#include "app/library/home/library_screen_environment.h"
#include "app/library/home/library_snapshot.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class HomeTabHost {
public:
    virtual ~HomeTabHost() = default;

    virtual std::shared_ptr<LibraryScreenEnvironment> environment() = 0;
    virtual const LibrarySnapshot& library() const = 0;
    // The search text trimmed and lower-cased.
    virtual QString query() const = 0;
    // The Videos tab's and the Favorites tab's lists under the search, sorted.
    virtual const QList<MediaAssetPtr>& visibleVideos() = 0;
    virtual const QList<MediaAssetPtr>& favoriteVideos() = 0;
    virtual const QHash<QString, MediaAssetPtr>& assetsById() = 0;
    virtual const QHash<QString, double>& progressById() = 0;
    // The tab shown in section 0 (0 Videos, 1 Folders, 2 Playlists, 3 Favorites).
    virtual int videoTab() const = 0;

    virtual bool selecting() const = 0;
    // In the order selected.
    virtual const QStringList& selectedIds() const = 0;
    virtual void enterSelection(const QString& id) = 0;
    virtual void toggleSelected(const QString& id) = 0;
    virtual void selectAll(const QStringList& ids) = 0;
    virtual void exitSelection() = 0;
    // A press on a video while selecting toggles it; true when it did.
    bool toggleWhileSelecting(const QString& id) {
        if (!selecting()) {
            return false;
        }
        toggleSelected(id);
        return true;
    }
    // A long press on a video toggles it while selecting and starts the selection otherwise.
    void longPressSelect(const QString& id) {
        if (!toggleWhileSelecting(id)) {
            enterSelection(id);
        }
    }

    // Reloads everything; completes when this load has ended.
    virtual QCoro::Task<void> loadLibrary() = 0;
    // Reads the stored list mode and grid columns again.
    virtual QCoro::Task<void> reloadViewSettings() = 0;
    // Pushes the settings page, then reloads.
    virtual void openSettings() = 0;
    // Plays the list from the index, then refreshes the recent entries (without waiting).
    virtual void startVideo(QList<MediaAssetPtr> list, int index, QString heroPrefix) = 0;
    // Flips the favourite mark of the video (without waiting).
    virtual void flipFavorite(MediaAssetPtr video) = 0;
};
