import QtQuick

// The floor of start-up: one rectangle in the window.
Rectangle {
    width: 1280
    height: 760
    color: "#101014"

    Rectangle {
        anchors.centerIn: parent
        width: 240
        height: 120
        radius: 12
        color: "#3a3a48"
    }
}
