pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// The circular selection mark of a tile: filled with the primary colour and ticked when
// selected, dark and empty otherwise.
Rectangle {
    id: check

    property bool selected: false

    width: 22
    height: 22
    radius: 11
    border.width: 1.5
    border.color: "white"
    color: check.selected ? AppTheme.primary : Qt.rgba(0, 0, 0, 0.45)

    AppIcon {
        anchors.centerIn: parent
        visible: check.selected
        name: "check"
        size: 15
        color: "white"
    }
}
