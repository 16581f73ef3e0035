pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// One album, artist, genre or folder in a list: its cover or icon, name and line of details,
// and a chevron, or for a folder with a path the menu that leaves it out of Music.
Item {
    id: row

    required property int index
    required property string groupKey
    required property string name
    required property string subtitle
    required property string coverId
    // "album", "artist", "genre" or "folder".
    property string kind: "album"

    signal tapped()
    signal leaveOut()

    height: 64

    MouseArea {
        anchors.fill: parent
        onClicked: row.tapped()
    }

    Item {
        id: leading
        x: 16
        width: 48
        height: 48
        anchors.verticalCenter: parent.verticalCenter

        SongCover {
            anchors.fill: parent
            visible: row.kind === "album" || row.kind === "artist"
            songId: row.coverId
            artSize: 160
            round: row.kind === "artist"
            placeholder: row.kind === "artist" ? "person" : "album"
        }
        AppIcon {
            anchors.centerIn: parent
            visible: row.kind === "genre" || row.kind === "folder"
            name: row.kind === "genre" ? "category" : "folder"
            color: AppTheme.onSurfaceVariant
        }
    }

    Column {
        anchors.left: leading.right
        anchors.leftMargin: 16
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: row.name
            elide: Text.ElideRight
            color: AppTheme.onSurface
            font.pixelSize: 16
        }
        Text {
            width: parent.width
            text: row.subtitle
            elide: Text.ElideRight
            color: AppTheme.onSurfaceVariant
            font.pixelSize: 13
        }
    }

    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40

        readonly property bool folderMenu: row.kind === "folder" && row.groupKey !== ""

        AppIcon {
            anchors.centerIn: parent
            visible: !trailing.folderMenu
            name: "chevron_right"
            color: AppTheme.onSurfaceVariant
        }
        ToolButton {
            id: more
            objectName: trailing.folderMenu ? "folderMenu:" + row.index : ""
            anchors.fill: parent
            visible: trailing.folderMenu
            contentItem: AppIcon { name: "more_vert"; color: AppTheme.onSurfaceVariant }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.moreTooltip
            onClicked: menu.popup(more, 0, more.height)
            Menu {
                id: menu
                MenuItem {
                    objectName: "leaveFolderOut"
                    text: AppStrings.leaveFolderOut
                    onTriggered: row.leaveOut()
                }
            }
        }
    }
}
