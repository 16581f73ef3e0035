// Not "ComponentBehavior: Bound": the views make their header components outside this file's
// creation context, which bound components refuse.
import QtQuick
import QtQuick.Controls
import Vexalune

// The scrolling grid, or list, of a list of videos under an optional header. Backed by a
// VideoListModel; delegates are made only for the rows in view and reused while scrolling, every
// grid row has the same height, and pictures are asked for only by the tiles on screen, so a
// list of 50,000 videos scrolls smoothly. The view can be pulled down past its top even when it
// is short, which asks for a refresh.
Item {
    id: grid

    property VideoListModel model: null
    property bool listView: false
    // Grid columns; below 1 means automatic.
    property int columns: 0
    property bool selecting: false
    // Whether tiles show the star (the grid has a favourite action).
    property bool showStar: true
    property Component header: null
    // Space kept clear above and below the rows (bars laid over the view).
    property real topInset: 0
    property real bottomInset: 0
    property bool refreshing: false

    signal tapped(int index)
    signal longPressed(int index)
    signal starToggled(int index)
    signal refreshRequested()

    readonly property real margin: VideoGridMetrics.margin
    readonly property real innerWidth: Math.max(0, width - 2 * margin)
    readonly property int columnCount: VideoGridMetrics.columnsFor(innerWidth, columns)
    readonly property real tileWidth: VideoGridMetrics.tileWidthFor(innerWidth, columnCount)
    readonly property real tileHeight: VideoGridMetrics.tileExtent(tileWidth)
    readonly property Flickable flickable: listView ? list : gridView

    // How far the view must be pulled past its top to ask for a refresh.
    readonly property real pullDistance: 64
    // Until the user scrolls, the view stays at its top while its header grows or shrinks.
    property bool userScrolled: false

    // Not while the views are being made: moving a view while it makes its header crashes.
    property bool made: false
    Component.onCompleted: {
        made = true;
        keepAtTop();
    }
    function keepAtTop() {
        if (made && !userScrolled)
            flickable.positionViewAtBeginning();
    }
    onModelChanged: userScrolled = false
    onListViewChanged: userScrolled = false

    GridView {
        id: gridView
        objectName: "videoGridView"
        anchors.fill: parent
        visible: !grid.listView
        model: grid.listView ? null : grid.model
        // The right margin is left to the cells: each cell holds a tile and the space after it.
        leftMargin: grid.margin
        bottomMargin: grid.bottomInset + grid.margin
        cellWidth: Math.floor((grid.innerWidth + VideoGridMetrics.columnSpacing)
                              / grid.columnCount * 100) / 100
        cellHeight: grid.tileHeight + VideoGridMetrics.rowSpacing
        reuseItems: true
        cacheBuffer: Math.round(cellHeight * 2)
        boundsBehavior: Flickable.DragAndOvershootBounds
        // The space under the bars is part of the header, so the top of the list shows at first.
        header: Item {
            width: grid.innerWidth
            height: grid.topInset + headerLoader.height + grid.margin
            onHeightChanged: grid.keepAtTop()
            Loader {
                id: headerLoader
                y: grid.topInset
                width: parent.width
                sourceComponent: grid.header
            }
        }
        delegate: VideoGridTile {
            id: tile
            width: grid.tileWidth
            height: grid.tileHeight
            selecting: grid.selecting
            showStar: grid.showStar
            onTapped: grid.tapped(tile.index)
            onLongPressed: grid.longPressed(tile.index)
            onStarToggled: grid.starToggled(tile.index)
        }
        onDragEnded: if (verticalOvershoot < -grid.pullDistance) grid.refreshRequested()
        onMovementStarted: grid.userScrolled = true
        onCountChanged: grid.keepAtTop()
        ScrollBar.vertical: ScrollBar { }
    }

    ListView {
        id: list
        objectName: "videoListView"
        anchors.fill: parent
        visible: grid.listView
        model: grid.listView ? grid.model : null
        bottomMargin: grid.bottomInset + 6
        reuseItems: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        header: Item {
            width: list.width
            height: grid.topInset + listHeaderLoader.height + 6
            onHeightChanged: grid.keepAtTop()
            Loader {
                id: listHeaderLoader
                y: grid.topInset
                width: parent.width
                sourceComponent: grid.header
            }
        }
        delegate: VideoListTile {
            id: row
            width: ListView.view.width
            selecting: grid.selecting
            showStar: grid.showStar
            onTapped: grid.tapped(row.index)
            onLongPressed: grid.longPressed(row.index)
            onStarToggled: grid.starToggled(row.index)
        }
        onDragEnded: if (verticalOvershoot < -grid.pullDistance) grid.refreshRequested()
        onMovementStarted: grid.userScrolled = true
        onCountChanged: grid.keepAtTop()
        ScrollBar.vertical: ScrollBar { }
    }

    BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        y: grid.topInset + 8
        running: grid.refreshing
        visible: running
    }
}
