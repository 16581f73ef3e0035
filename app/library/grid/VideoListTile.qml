pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// One video of the list: the picture (128 × 72) with the selection mark, the title on up to two
// lines over the description line, and at the end the `trailing` view, the star, or space. Its
// background turns to the primary container at half strength while selected.
Item {
    id: row

    required property int index
    required property string title
    required property string thumbnailKey
    required property string lengthText
    required property real progress
    required property bool watched
    required property real barFraction
    required property bool isNew
    required property string description
    required property bool favorite
    required property bool selected
    required property string heroTag

    property bool selecting: false
    property bool showStar: true
    // Takes the place of the star (e.g. a remove button).
    property Component trailing: null

    signal tapped()
    signal longPressed()
    signal starToggled()

    implicitHeight: 72 + 12

    Rectangle {
        anchors.fill: parent
        color: row.selected ? Qt.rgba(AppTheme.primaryContainer.r, AppTheme.primaryContainer.g,
                                      AppTheme.primaryContainer.b, 0.5) : "transparent"
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: (mouse) => mouse.button === Qt.RightButton ? row.longPressed() : row.tapped()
        onPressAndHold: row.longPressed()
    }

    Item {
        id: picture
        x: 12
        y: 6
        width: 128
        height: 72

        VideoThumbnail {
            anchors.fill: parent
            thumbnailKey: row.thumbnailKey
            lengthText: row.lengthText
            progress: row.progress
            watched: row.watched
            barFraction: row.barFraction
            isNew: row.isNew
            heroTag: row.heroTag
        }

        SelectionCheck {
            visible: row.selecting
            x: 6
            y: 6
            selected: row.selected
        }
    }

    Column {
        anchors.left: picture.right
        anchors.leftMargin: 12
        anchors.right: end.left
        anchors.verticalCenter: picture.verticalCenter
        spacing: 4

        Text {
            width: parent.width
            text: row.title
            color: AppTheme.onSurface
            font.pixelSize: 14
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Text {
            width: parent.width
            text: row.description
            color: AppTheme.onSurfaceVariant
            font.pixelSize: 12
            elide: Text.ElideRight
        }
    }

    Item {
        id: end
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: picture.verticalCenter
        width: trailingLoader.active ? trailingLoader.width
                                     : (starButton.visible ? starButton.width : 8)
        height: 44

        Loader {
            id: trailingLoader
            anchors.verticalCenter: parent.verticalCenter
            active: row.trailing !== null
            sourceComponent: row.trailing
        }

        Item {
            id: starButton
            visible: !trailingLoader.active && !row.selecting && row.showStar
            width: 44
            height: 44

            AppIcon {
                anchors.centerIn: parent
                name: row.favorite ? "star" : "star_border"
                size: 22
                color: row.favorite ? "#FFC107" : AppTheme.onSurfaceVariant
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: row.starToggled()
            }
        }
    }
}
