pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// The frame of the player's picker sheets (showPlayerSheet): loads the content file with its
// properties and passes its done(value) on, padded at the bottom by the on-screen keyboard so a
// text field in it stays above the keyboard (none on the desktop).
Item {
    id: frame

    required property url source
    property var contentProperties: ({})
    signal done(var value)

    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: (loader.item ? loader.item.implicitHeight : 0) + keyboardInset
    readonly property real keyboardInset: Qt.inputMethod.visible
                                          ? Qt.inputMethod.keyboardRectangle.height : 0

    Loader {
        id: loader
        anchors { left: parent.left; right: parent.right; top: parent.top }
        anchors.bottom: parent.bottom
        anchors.bottomMargin: frame.keyboardInset
        Component.onCompleted: loader.setSource(frame.source, frame.contentProperties)
    }

    Connections {
        target: loader.item
        ignoreUnknownSignals: true
        function onDone(value) { frame.done(value) }
    }
}
