pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The app bar of a music screen while songs are selected: "Cancel", the count, "Add to
// playlist", "Share", "Delete" and "More" with "Select all", "Play next", "Add to queue" and,
// on a playlist, "Remove from playlist". `act` runs an action by its name.
Rectangle {
    id: bar

    required property SongSelection selection
    required property var act
    property bool inPlaylist: false

    color: AppTheme.surface
    height: 64

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 8
        spacing: 8
        ToolButton {
            objectName: "selectionClose"
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { name: "close"; color: AppTheme.onSurface }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.cancelAction
            onClicked: bar.selection.clear()
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: AppStrings.selectedCount(bar.selection.count)
            color: AppTheme.onSurface
            font.pixelSize: 20
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        component BarButton: ToolButton {
            property string iconName
            property string tip
            contentItem: AppIcon { name: parent.iconName; color: AppTheme.onSurface }
            ToolTip.visible: hovered
            ToolTip.text: tip
        }

        BarButton {
            objectName: "selection:addToPlaylist"
            iconName: "playlist_add"
            tip: AppStrings.addToPlaylistAction
            onClicked: bar.act("addToPlaylist")
        }
        BarButton {
            objectName: "selection:share"
            iconName: "share"
            tip: AppStrings.shareTooltip
            onClicked: bar.act("share")
        }
        BarButton {
            objectName: "selection:delete"
            iconName: "delete"
            tip: AppStrings.deleteTooltip
            onClicked: bar.act("delete")
        }
        BarButton {
            id: more
            objectName: "selection:more"
            iconName: "more_vert"
            tip: AppStrings.moreTooltip
            onClicked: menu.popup(more, 0, more.height)
            Menu {
                id: menu
                MenuItem {
                    objectName: "selection:selectAll"
                    text: AppStrings.selectAllAction
                    onTriggered: bar.act("selectAll")
                }
                MenuItem {
                    objectName: "selection:playNext"
                    text: AppStrings.playNextAction
                    onTriggered: bar.act("playNext")
                }
                MenuItem {
                    objectName: "selection:addToQueue"
                    text: AppStrings.addToQueueAction
                    onTriggered: bar.act("addToQueue")
                }
                MenuItem {
                    objectName: "selection:removeFromPlaylist"
                    visible: bar.inPlaylist
                    height: visible ? implicitHeight : 0
                    text: AppStrings.removeFromPlaylist
                    onTriggered: bar.act("removeFromPlaylist")
                }
            }
        }
    }
}
