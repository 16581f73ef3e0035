pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// One song of a song list: the cover (with a check while selected, else an equaliser or pause
// mark on the current song), the title (in the primary colour for the current song), the heart
// of a favourite before the subtitle, and, outside a selection, the song menu's button.
Rectangle {
    id: row

    required property int index
    required property string songId
    required property string title
    required property string subtitle
    required property bool favorite
    required property bool selected
    required property bool current
    required property bool playing
    required property bool editable

    property bool selecting: false

    signal tapped()
    signal longPressed()
    signal menuRequested(Item at)

    height: 64
    color: row.selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12)
                        : "transparent"

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton) row.longPressed();
            else row.tapped();
        }
        onPressAndHold: row.longPressed()
    }

    SongCover {
        id: cover
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        songId: row.songId
        artSize: 160

        Rectangle {
            anchors.fill: parent
            radius: 8
            visible: row.selected || row.current
            color: Qt.rgba(0, 0, 0, 0.55)
            AppIcon {
                anchors.centerIn: parent
                name: row.selected ? "check" : row.playing ? "equalizer" : "pause"
                color: "white"
            }
        }
    }

    Column {
        anchors.left: cover.right
        anchors.leftMargin: 16
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            width: parent.width
            text: row.title
            elide: Text.ElideRight
            color: row.current ? AppTheme.primary : AppTheme.onSurface
            font.pixelSize: 16
            font.weight: row.current ? Font.DemiBold : Font.Normal
        }
        Row {
            width: parent.width
            spacing: 4
            AppIcon {
                visible: row.favorite
                anchors.verticalCenter: parent.verticalCenter
                name: "favorite"
                size: 14
                color: AppTheme.primary
            }
            Text {
                width: parent.width - (row.favorite ? 18 : 0)
                text: row.subtitle
                elide: Text.ElideRight
                color: AppTheme.onSurfaceVariant
                font.pixelSize: 13
            }
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        visible: !row.selecting
        width: visible ? implicitWidth : 0

        ToolButton {
            id: menuButton
            objectName: "songMenu:" + row.index
            contentItem: AppIcon { name: "more_vert"; color: AppTheme.onSurfaceVariant }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.moreTooltip
            onClicked: row.menuRequested(menuButton)
        }
    }
}
