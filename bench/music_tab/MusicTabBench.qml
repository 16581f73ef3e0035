import QtQuick
import QtQuick.Controls
import Vexalune

// The music section, or a bare list of the same rows (64 pixels, a title and a line under it),
// or the home screen, or nothing, for bench/music_tab.
// `shown` chooses ("tab", "bare", "home" or ""); `rows` is the bare list's row count.
Item {
    id: root
    width: 900
    height: 760

    property string shown: ""
    property int rows: 0

    Loader {
        anchors.fill: parent
        active: root.shown === "tab"
        sourceComponent: MusicTab { objectName: "musicTab" }
    }

    // The home screen as the window's root has it (home_grid's), which the program always shows
    // and draws before one of its sections opens.
    Loader {
        anchors.fill: parent
        active: root.shown === "home"
        source: "qrc:/home_grid/HomeGrid.qml"
    }

    Loader {
        anchors.fill: parent
        active: root.shown === "bare"
        sourceComponent: ListView {
            objectName: "bareList"
            model: root.rows
            delegate: Item {
                required property int index
                width: ListView.view.width
                height: 64
                Rectangle { x: 16; y: 8; width: 48; height: 48; radius: 8; color: "#444" }
                Column {
                    x: 80
                    anchors.verticalCenter: parent.verticalCenter
                    Text { text: "Song " + index; color: "white"; font.pixelSize: 16 }
                    Text { text: "Artist • 03:00"; color: "#aaa"; font.pixelSize: 13 }
                }
            }
        }
    }
}
