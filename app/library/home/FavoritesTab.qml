pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// The Favorites tab: the favourite videos under the search, as the Videos tab shows its videos
// (grid or list, selection, the star) without the header and without NEW marks; "No favorite
// videos yet" with a hint, or "No results", when there is none.
Item {
    id: tab

    required property LibraryScreenState home
    property real topInset: 0
    property real bottomInset: 0

    readonly property FavoritesTabState tabState: home.favoritesTab

    EmptyState {
        anchors.fill: parent
        anchors.topMargin: tab.topInset
        anchors.bottomMargin: tab.bottomInset
        visible: tab.tabState.videos.count === 0
        icon: tab.home.hasQuery ? "search_off" : "star_border"
        title: tab.home.hasQuery ? AppStrings.noResults : AppStrings.noFavoritesYet
        message: tab.home.hasQuery ? "" : AppStrings.noFavoritesMessage
        onDragEnded: if (verticalOvershoot < -64) tab.home.refresh()
    }

    VideoGrid {
        anchors.fill: parent
        visible: tab.tabState.videos.count > 0
        model: tab.tabState.videos
        listView: tab.home.listMode
        columns: tab.home.gridColumns
        selecting: tab.home.selecting
        showStar: !tab.home.selecting
        topInset: tab.topInset
        bottomInset: tab.bottomInset
        refreshing: tab.home.refreshing
        onTapped: (index) => tab.tabState.tap(index)
        onLongPressed: (index) => tab.tabState.longPress(index)
        onStarToggled: (index) => tab.tabState.toggleFavoriteAt(index)
        onRefreshRequested: tab.home.refresh()
    }
}
