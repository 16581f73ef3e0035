import QtQuick
import Vexalune

Item {
    id: root
    width: 432
    height: 200
    property int index: 0
    property int selections: 0

    LiquidNavBar {
        objectName: "bar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        index: root.index
        onSelect: (chosen) => { root.selections += 1; root.index = chosen; }
        items: [
            { icon: "video_library", activeIcon: "video_library", label: "Video" },
            { icon: "music_note", activeIcon: "music_note", label: "Music" },
            { icon: "lan", activeIcon: "lan", label: "Network" },
            { icon: "person_outline", activeIcon: "person", label: "Me" }
        ]
    }
}
