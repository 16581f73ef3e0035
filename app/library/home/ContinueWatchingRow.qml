pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// "Continue watching": the heading over one sideways-scrolling line of the recently watched
// videos, each its picture with the watched fraction as a bar, above its title on one line.
Column {
    id: row

    property VideoListModel model: null

    signal opened(int index)

    spacing: 8

    Text {
        text: AppStrings.continueWatching
        color: AppTheme.onSurface
        font.pixelSize: 16
        font.weight: Font.DemiBold
    }

    ListView {
        id: strip
        width: row.width
        height: 220 * 9 / 16 + 6 + 20
        orientation: ListView.Horizontal
        spacing: 12
        clip: true
        model: row.model
        boundsBehavior: Flickable.StopAtBounds
        delegate: Item {
            id: entry
            required property int index
            required property string title
            required property string thumbnailKey
            required property string lengthText
            required property real barFraction
            required property string heroTag

            width: 220
            height: strip.height

            VideoThumbnail {
                id: picture
                width: parent.width
                height: width * 9 / 16
                thumbnailKey: entry.thumbnailKey
                lengthText: entry.lengthText
                progress: entry.barFraction
                barFraction: entry.barFraction
                heroTag: entry.heroTag
            }

            Text {
                anchors.top: picture.bottom
                anchors.topMargin: 6
                width: parent.width
                text: entry.title
                color: AppTheme.onSurface
                font.pixelSize: 13
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: row.opened(entry.index)
            }
        }
    }
}
