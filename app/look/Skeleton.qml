pragma ComponentBehavior: Bound
import QtQuick

// Pulses its content's opacity between 0.45 and 1.0, 900 ms each way, while it is shown; the
// animation stops when the view is hidden or goes away.
Item {
    id: skeleton

    default property alias content: holder.data
    readonly property bool pulsing: pulse.running

    Item {
        id: holder
        anchors.fill: parent
        opacity: 0.45

        SequentialAnimation on opacity {
            id: pulse
            running: skeleton.visible && skeleton.Window.window !== null
            loops: Animation.Infinite
            NumberAnimation { from: 0.45; to: 1.0; duration: 900; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1.0; to: 0.45; duration: 900; easing.type: Easing.InOutQuad }
        }
    }
}
