pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The frame of the music song screens: the back button with the title and the screen's actions,
// or the selection bar while songs are selected; the body between; the mini player at the
// bottom. Back (the button, Escape, the back key) clears a selection first, then leaves.
Rectangle {
    id: frame

    required property SongScreenState screenState
    property string title
    property bool inPlaylist: false
    // The page is the one shown (its back key is live).
    property bool active: true
    default property alias body: bodyItem.data
    property alias actions: actionRow.data

    color: AppTheme.background

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        color: AppTheme.surface
        z: 1

        ToolButton {
            id: back
            objectName: "screenBack"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { name: "arrow_back"; color: AppTheme.onSurface }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.back
            onClicked: Navigator.pop()
        }
        Text {
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.right: actionRow.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: frame.title
            elide: Text.ElideRight
            color: AppTheme.onSurface
            font.pixelSize: 22
        }
        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
        }
    }

    SongSelectionBar {
        anchors.left: parent.left
        anchors.right: parent.right
        visible: frame.screenState.selection.active
        z: 2
        selection: frame.screenState.selection
        inPlaylist: frame.inPlaylist
        act: function(action) { frame.screenState.selectionAction(action); }
    }

    Item {
        id: bodyItem
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: mini.top
    }

    // The mini player's place.
    MiniPlayer {
        id: mini
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: frame.active
        onActivated: Navigator.pop()
    }
}
