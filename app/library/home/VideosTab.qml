// Not "ComponentBehavior: Bound": the header component is made by the grid's views, in their
// own context.
import QtQuick
import Vexalune

// The Videos tab: every video of the library, filtered by the search and sorted by the chosen
// order, as a grid or a list under the summary line and "Continue watching"; an empty state when
// nothing matches (or the library is empty, with "Refresh").
Item {
    id: tab

    required property LibraryScreenState home
    property real topInset: 0
    property real bottomInset: 0

    EmptyState {
        anchors.fill: parent
        anchors.topMargin: tab.topInset
        anchors.bottomMargin: tab.bottomInset
        visible: tab.home.videos.count === 0
        icon: tab.home.hasQuery ? "search_off" : "video_library"
        title: tab.home.hasQuery ? AppStrings.noResults : AppStrings.noVideosFound
        actionLabel: tab.home.hasQuery ? "" : AppStrings.refreshAction
        action: tab.home.hasQuery ? null : function() { tab.home.refresh(); }
    }

    VideoGrid {
        id: grid
        anchors.fill: parent
        visible: tab.home.videos.count > 0
        model: tab.home.videos
        listView: tab.home.listMode
        columns: tab.home.gridColumns
        selecting: tab.home.selecting
        showStar: !tab.home.selecting
        topInset: tab.topInset
        bottomInset: tab.bottomInset
        refreshing: tab.home.refreshing
        onTapped: (index) => tab.home.tapVideo(index)
        onLongPressed: (index) => tab.home.longPressVideo(index)
        onStarToggled: (index) => tab.home.toggleFavoriteAt(index)
        onRefreshRequested: tab.home.refresh()
        header: Column {
            spacing: 12
            topPadding: 12
            bottomPadding: tab.home.listMode ? 6 : 0
            leftPadding: tab.home.listMode ? 12 : 0
            rightPadding: tab.home.listMode ? 12 : 0
            width: grid.listView ? grid.width : grid.innerWidth

            Text {
                visible: text !== ""
                width: parent.width - parent.leftPadding - parent.rightPadding
                text: tab.home.summaryText
                color: AppTheme.onSurfaceVariant
                font.pixelSize: 13
            }

            ContinueWatchingRow {
                visible: tab.home.showContinueWatching
                width: parent.width - parent.leftPadding - parent.rightPadding
                model: tab.home.continueWatching
                onOpened: (index) => tab.home.openContinue(index)
            }
        }
    }
}
