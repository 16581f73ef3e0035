pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// One video of the grid: its picture with the selection mark or the star over it, the title on
// up to two lines and the size below. The parent gives every tile the same height
// (VideoGridMetrics.tileExtent), so the grid never measures text. A right click counts as a long
// press on the desktop.
Item {
    id: tile

    required property int index
    required property string title
    required property string thumbnailKey
    required property string lengthText
    required property real progress
    required property bool watched
    required property real barFraction
    required property bool isNew
    required property string sizeText
    required property bool favorite
    required property bool selected
    required property string heroTag

    property bool selecting: false
    // A star is shown (and toggles the favourite) when the grid has a favourite action.
    property bool showStar: true

    signal tapped()
    signal longPressed()
    signal starToggled()

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: (mouse) => mouse.button === Qt.RightButton ? tile.longPressed() : tile.tapped()
        onPressAndHold: tile.longPressed()
    }

    Column {
        width: parent.width

        Item {
            width: parent.width
            height: width * 9 / 16

            VideoThumbnail {
                anchors.fill: parent
                thumbnailKey: tile.thumbnailKey
                lengthText: tile.lengthText
                progress: tile.progress
                watched: tile.watched
                barFraction: tile.barFraction
                isNew: tile.isNew
                heroTag: tile.heroTag
            }

            SelectionCheck {
                visible: tile.selecting
                x: 6
                y: 6
                selected: tile.selected
            }

            Item {
                objectName: "star"
                visible: !tile.selecting && tile.showStar
                anchors.top: parent.top
                anchors.right: parent.right
                width: 44
                height: 44

                // The star's glow: a larger black star under it, drawn with the text material
                // every label uses (an outline style would need a shader of its own, and each
                // shader costs the graphics driver memory).
                AppIcon {
                    anchors.centerIn: star
                    name: "star"
                    size: 28
                    color: Qt.rgba(0, 0, 0, 0.3)
                }

                AppIcon {
                    id: star
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 6
                    name: tile.favorite ? "star" : "star_border"
                    size: 22
                    color: tile.favorite ? "#FFC107" : Qt.rgba(1, 1, 1, 0.7)
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: tile.starToggled()
                }
            }

            Rectangle {
                anchors.fill: parent
                visible: tile.selecting && tile.selected
                radius: 8
                color: "transparent"
                border.width: 2
                border.color: AppTheme.primary
            }
        }

        Item {
            width: 1
            height: 6
        }

        Text {
            width: parent.width
            text: tile.title
            color: AppTheme.onSurface
            font.pixelSize: 13
            // Lines of exactly 1.3 times the font size, as the row height counts them
            // (VideoGridTile::extentFor); a proportional height would scale the font's own
            // line spacing and overflow the row.
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize * 1.3
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Item {
            width: 1
            height: 2
            visible: tile.sizeText !== ""
        }

        Text {
            width: parent.width
            visible: tile.sizeText !== ""
            text: tile.sizeText
            color: AppTheme.onSurfaceVariant
            font.pixelSize: 11
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize * 1.3
            elide: Text.ElideRight
        }
    }
}
