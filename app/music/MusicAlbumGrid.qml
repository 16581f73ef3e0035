pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The albums as tiles at most 220 pixels wide (width to height 0.78): the cover over the name
// and a line of the artist and the number of songs; "No results" when there are none.
Item {
    id: page

    required property SongGroupListModel albums
    property real bottomInset: 0

    signal refreshRequested()
    signal opened(int row)

    EmptyState {
        anchors.fill: parent
        anchors.bottomMargin: page.bottomInset
        visible: page.albums.count === 0
        icon: "search_off"
        title: AppStrings.noResults
        onDragEnded: if (verticalOvershoot < -64) page.refreshRequested()
    }

    GridView {
        id: grid
        objectName: "albumGrid"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        visible: page.albums.count > 0
        model: page.albums
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        reuseItems: true
        readonly property int columns: Math.max(1, Math.ceil(width / 220))
        cellWidth: width / columns
        cellHeight: cellWidth / 0.78
        ScrollBar.vertical: ScrollBar { }
        bottomMargin: page.bottomInset
        onDragEnded: if (verticalOvershoot < -64) page.refreshRequested()

        delegate: Item {
            id: tile
            required property int index
            required property string name
            required property string subtitle
            required property string coverId
            objectName: "albumTile:" + index
            width: grid.cellWidth
            height: grid.cellHeight

            Column {
                anchors.fill: parent
                anchors.margins: 6
                spacing: 4
                SongCover {
                    width: parent.width
                    height: width
                    songId: tile.coverId
                    artSize: 400
                    radius: 12
                    placeholder: "album"
                    resizing: true
                }
                Text {
                    width: parent.width
                    text: tile.name
                    elide: Text.ElideRight
                    color: AppTheme.onSurface
                    font.pixelSize: 15
                    font.weight: Font.Medium
                }
                Text {
                    width: parent.width
                    text: tile.subtitle
                    elide: Text.ElideRight
                    color: AppTheme.onSurfaceVariant
                    font.pixelSize: 12
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: page.opened(tile.index)
            }
        }
    }
}
