/*
 * Feeds the favourites list from the host into the tab's own model and sends row presses back to
 * the host. The host owns the lists, the selection and playback, so update() must run after the
 * host's state changes for the model to show it. The row handlers turn a row into a video through
 * the model.
 */
#include "app/library/home/favorites_tab_state.h"

FavoritesTabState::FavoritesTabState(HomeTabHost& host, QObject* parent)
    : QObject(parent), m_host(host) {
    m_videos.setHeroPrefix(kHeroPrefix);
}

void FavoritesTabState::update(const QSet<QString>& selected) {
    const QList<MediaAssetPtr>& favorites = m_host.favoriteVideos();
    // An unchanged list is not set again; the marks below are passed on in either case.
    if (m_videos.videos() != favorites) {
        m_videos.setVideos(favorites);
    }
    const LibrarySnapshot& library = m_host.library();
    m_videos.setProgress(m_host.progressById());
    m_videos.setSizes(library.sizes);
    m_videos.setFavoriteIds(library.favoriteIds);
    m_videos.setSelectedIds(selected);
}

void FavoritesTabState::tap(int row) {
    const MediaAssetPtr video = m_videos.videoAt(row);
    if (!video) {
        return;
    }
    if (m_host.toggleWhileSelecting(video->id)) {
        return;
    }
    // The row was checked against this same list, so it serves as the start index as it is.
    m_host.startVideo(m_videos.videos(), row, kHeroPrefix);
}

void FavoritesTabState::longPress(int row) {
    const MediaAssetPtr video = m_videos.videoAt(row);
    if (!video) {
        return;
    }
    m_host.longPressSelect(video->id);
}

void FavoritesTabState::toggleFavoriteAt(int row) {
    // While selecting, the star does nothing, so a press meant to select can't drop a favourite.
    if (m_host.selecting()) {
        return;
    }
    if (MediaAssetPtr video = m_videos.videoAt(row)) {
        m_host.flipFavorite(std::move(video));
    }
}
