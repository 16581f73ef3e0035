pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// One row of the Folders and Playlists tabs: a 16:9 picture (a video's thumbnail, or a rounded
// box with an icon until there is one), the title on one line over the subtitle, and at the end
// a "More" menu of `entries` (labels), a close button, or nothing. A right click counts as a
// long press.
Item {
    id: row

    property string title
    property string subtitle
    property string thumbnailKey
    // The icon of the box shown while there is no picture.
    property string icon: "folder"
    // Labels of the "More" menu; empty for none.
    property var entries: []
    // A close button instead of the menu (with this tooltip), when set.
    property string closeTooltip
    property bool tappable: true

    signal tapped()
    signal longPressed()
    signal entryChosen(int index)
    signal closed()

    implicitHeight: 72 + 12

    Rectangle {
        anchors.fill: parent
        color: tap.containsMouse && row.tappable ? Qt.rgba(AppTheme.onSurface.r, AppTheme.onSurface.g,
                                                           AppTheme.onSurface.b, 0.05)
                                                 : "transparent"
    }

    MouseArea {
        id: tap
        anchors.fill: parent
        enabled: row.tappable
        hoverEnabled: true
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

        Rectangle {
            anchors.fill: parent
            visible: row.thumbnailKey === ""
            radius: 8
            color: AppTheme.surfaceContainerHighest
            AppIcon {
                anchors.centerIn: parent
                name: row.icon
                size: 32
                color: AppTheme.onSurfaceVariant
            }
        }

        VideoThumbnail {
            anchors.fill: parent
            visible: row.thumbnailKey !== ""
            thumbnailKey: row.thumbnailKey
        }
    }

    Column {
        anchors.left: picture.right
        anchors.leftMargin: 12
        anchors.right: end.left
        anchors.rightMargin: 8
        anchors.verticalCenter: picture.verticalCenter
        spacing: 4

        Text {
            width: parent.width
            text: row.title
            color: AppTheme.onSurface
            font.pixelSize: 15
            elide: Text.ElideRight
        }

        Text {
            width: parent.width
            text: row.subtitle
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
        width: more.visible || close.visible ? 44 : 8
        height: 44

        ToolButton {
            id: more
            objectName: "rowMore"
            anchors.fill: parent
            visible: row.entries.length > 0 && row.closeTooltip === ""
            contentItem: AppIcon { name: "more_vert"; color: AppTheme.onSurfaceVariant }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.moreTooltip
            // The menu is made when it opens: rows scroll by the thousand and most never open it.
            onClicked: {
                const menu = menuComponent.createObject(more);
                menu.closed.connect(menu.destroy);
                menu.popup(more, 0, more.height);
            }
        }

        Component {
            id: menuComponent
            Menu {
                id: menu
                objectName: "rowMenu"
                Repeater {
                    model: row.entries
                    delegate: MenuItem {
                        id: entry
                        required property int index
                        required property string modelData
                        text: entry.modelData
                        onTriggered: row.entryChosen(entry.index)
                    }
                }
            }
        }

        ToolButton {
            id: close
            objectName: "rowClose"
            anchors.fill: parent
            visible: row.closeTooltip !== ""
            contentItem: AppIcon { name: "close"; size: 20; color: AppTheme.onSurfaceVariant }
            ToolTip.visible: hovered
            ToolTip.text: row.closeTooltip
            onClicked: row.closed()
        }
    }
}
