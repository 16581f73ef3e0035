import QtQuick
import QtQuick.Controls
import Vexalune

// The music section, a bare list of the section's own song rows over `songs`, a bare list of
// plain rows of their size (64 pixels, a box, a title and a line under it), the home screen, or
// nothing, for bench/music_tab.
// `shown` chooses ("tab", "songRows", "bare", "home" or ""); `rows` is the plain list's count.
Item {
    id: root
    width: 900
    height: 760

    property string shown: ""
    property int rows: 0
    property SongListModel songs: null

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

    // Drawn as the section draws its rows in its first frame: covers asked for a frame later.
    Loader {
        anchors.fill: parent
        active: root.shown === "songRows"
        sourceComponent: ListView {
            objectName: "songRowsList"
            model: root.songs
            delegate: SongRow {
                width: ListView.view.width
                coverDeferred: true
            }
        }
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
