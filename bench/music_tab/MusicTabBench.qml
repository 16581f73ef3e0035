import QtQuick
import QtQuick.Controls
import Vexalune

// The music section, or a bare list of the same rows (64 pixels, a title and a line under it),
// or what the home screen has made before a section opens, or nothing, for bench/music_tab.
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

    // The home screen's bar (buttons with icons, its strings and theme) and its sections' swipe
    // view, made before any section opens.
    Loader {
        anchors.fill: parent
        active: root.shown === "home"
        sourceComponent: Item {
            Rectangle {
                width: parent.width
                height: 64
                color: AppTheme.surface
                Text { x: 24; text: AppStrings.sectionMusic; color: AppTheme.onSurface }
                ToolButton {
                    anchors.right: parent.right
                    contentItem: AppIcon { name: "search"; color: AppTheme.onSurface }
                }
            }
            SwipeView {
                y: 64
                width: parent.width
                height: parent.height - 64
                Item {}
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
