pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexalune

// What shows in place of the picture while a cast runs, for the video player and the music
// player alike: the back button, "Casting to" the receiver, the title, play / pause and "Stop
// casting". Stateless: its owner gives the texts and the playing flag and acts on its signals.
// It takes every tap on it, so the gestures beneath don't act while it shows.
Rectangle {
    id: overlay
    objectName: "castOverlay"

    property string deviceName
    property string title
    property bool playing: false
    signal back()
    signal playPause()
    signal stop()

    color: "black"

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => { wheel.accepted = true }
    }

    ToolButton {
        objectName: "castBack"
        anchors { left: parent.left; top: parent.top; margins: 8 }
        focusPolicy: Qt.NoFocus
        onClicked: overlay.back()
        ToolTip.visible: hovered
        ToolTip.text: AppStrings.back
        contentItem: AppIcon { name: "arrow_back"; size: 24; color: "white" }
    }

    Flickable {
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight)
        interactive: column.implicitHeight > height
        clip: true

        ColumnLayout {
            id: column
            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            AppIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "cast_connected"
                size: 56
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            Text {
                objectName: "castingTo"
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: AppStrings.castingTo(overlay.deviceName)
                color: "white"
                font.pixelSize: 18
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "castTitle"
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: overlay.title
                color: Qt.rgba(1, 1, 1, 0.7)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "castPlayPause"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
                implicitWidth: 64
                implicitHeight: 64
                focusPolicy: Qt.NoFocus
                onClicked: overlay.playPause()
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.playPause
                contentItem: AppIcon {
                    name: overlay.playing ? "pause_circle_filled" : "play_circle_filled"
                    size: 64
                    color: "white"
                }
            }
            Button {
                objectName: "castStop"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                focusPolicy: Qt.NoFocus
                onClicked: overlay.stop()
                contentItem: RowLayout {
                    spacing: 8
                    AppIcon { name: "cast"; size: 20; color: "white" }
                    Text { text: AppStrings.stopCasting; color: "white"; font.pixelSize: 14 }
                }
                background: Rectangle {
                    radius: height / 2
                    color: Qt.rgba(1, 1, 1, 0.16)
                }
            }
        }
    }
}
