pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// The window's one place for short messages (Snackbars): each shows for four seconds at the foot
// of the window, a newer one replacing it.
Item {
    id: host

    property string text

    Rectangle {
        id: bar
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 96
        width: Math.min(label.implicitWidth + 32, host.width - 32)
        height: label.implicitHeight + 24
        radius: AppTheme.snackBarRadius
        color: AppTheme.inverseSurface
        opacity: shown.running ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        Text {
            id: label
            anchors.centerIn: parent
            width: Math.min(implicitWidth, host.width - 64)
            text: host.text
            color: AppTheme.inverseOnSurface
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }

    Timer {
        id: shown
        interval: 4000
    }

    Connections {
        target: Snackbars
        function onMessage(text) {
            host.text = text;
            shown.restart();
        }
    }
}
