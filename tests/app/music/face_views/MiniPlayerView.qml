import QtQuick
import QtQuick.Controls
import Vexalune

// A page stack with the mini player at its foot, as the home screen places it, for the mini
// player's view tests.
Item {
    width: 480
    height: 400

    StackView {
        id: navigator
        objectName: "navigator"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: mini.top
        initialItem: Item {}
    }

    NavigatorHost {
        stack: navigator
    }

    MiniPlayer {
        id: mini
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
