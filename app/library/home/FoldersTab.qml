pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The Folders tab: the folders that hold videos, then the created folders that hold none yet,
// as rows under the search; "No folders with videos" (or "No results") when there is neither.
// A tap opens a folder, "Hide" or a long press hides it, the close button forgets an empty
// created folder. Pulling down past the top reloads the library.
Item {
    id: tab

    required property LibraryScreenState home
    property real topInset: 0
    property real bottomInset: 0

    readonly property FoldersTabState tabState: home.foldersTab
    readonly property real pullDistance: 64

    EmptyState {
        anchors.fill: parent
        anchors.topMargin: tab.topInset
        anchors.bottomMargin: tab.bottomInset
        visible: tab.tabState.rows.count === 0
        icon: tab.home.hasQuery ? "search_off" : "folder"
        title: tab.home.hasQuery ? AppStrings.noResults : AppStrings.noFoldersWithVideos
        onDragEnded: if (verticalOvershoot < -tab.pullDistance) tab.home.refresh()
    }

    ListView {
        id: list
        objectName: "folderList"
        anchors.fill: parent
        visible: tab.tabState.rows.count > 0
        model: tab.tabState.rows
        reuseItems: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        topMargin: tab.topInset + 6
        // Free space under the last row, clear of the floating button.
        bottomMargin: 88 + tab.bottomInset
        delegate: LibraryRow {
            id: row
            required property int index
            required property string key
            required property string name
            required property string countText
            required property string pictureKey
            required property bool isCreated
            objectName: "folderRow:" + row.name
            width: ListView.view.width
            title: row.name
            subtitle: row.countText
            thumbnailKey: row.pictureKey
            icon: "folder"
            entries: row.isCreated ? [] : [AppStrings.hideAction]
            closeTooltip: row.isCreated ? AppStrings.removeFromList : ""
            tappable: !row.isCreated
            onTapped: tab.tabState.open(row.index)
            onLongPressed: tab.tabState.hide(row.index)
            onEntryChosen: tab.tabState.hide(row.index)
            onClosed: tab.tabState.removeCreated(row.index)
        }
        onDragEnded: if (verticalOvershoot < -tab.pullDistance) tab.home.refresh()
        ScrollBar.vertical: ScrollBar { }
    }

    BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        y: tab.topInset + 8
        running: tab.home.refreshing && tab.visible
        visible: running
    }
}
