import QtQuick
import QtQuick.Controls
import Vexalune

// The harshest page a popup can cover: black and white tiles, each titled in the opposite colour
// (`tileWidth` wide, half as high). Root as the program's.
Item {
    id: root
    width: 800
    height: 800

    property int tileWidth: 40
    readonly property int columns: Math.ceil(width / tileWidth)

    Item {
        id: scene
        anchors.fill: parent
        GlassBackground {
            anchors.fill: parent
            Grid {
                columns: root.columns
                Repeater {
                    model: root.columns * Math.ceil(root.height * 2 / root.tileWidth)
                    delegate: Rectangle {
                        required property int index
                        readonly property bool white:
                            (index % root.columns + Math.floor(index / root.columns)) % 2 === 0
                        width: root.tileWidth
                        height: root.tileWidth / 2
                        color: white ? "white" : "black"
                        Text {
                            anchors.centerIn: parent
                            text: "Clip"
                            color: parent.white ? "black" : "white"
                            font.pixelSize: 13
                            font.bold: true
                        }
                    }
                }
            }
        }
    }

    // A plain dialog of the controls style, as the update dialog is.
    Dialog {
        objectName: "plainDialog"
        anchors.centerIn: parent
        modal: true
        title: "Vexalune 1.1.0 is available"
        standardButtons: Dialog.Ok | Dialog.Cancel
        Label {
            text: "It downloads in your browser."
        }
    }

    GlassPopupHost {
        objectName: "host"
        anchors.fill: parent
        scene: scene
    }
}
