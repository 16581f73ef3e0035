import QtQuick
import QtQuick.Controls
import Vexalune

// The music section as the home screen holds it, for bench/music_player: the pages over the mini
// player at the foot, the messages and the sheets' host.
Item {
    id: root
    width: 900
    height: 760

    Item {
        id: frame
        anchors.fill: parent
        GlassBackground {
            anchors.fill: parent
            StackView {
                id: navigator
                objectName: "navigator"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: mini.top
                initialItem: MusicTab {
                    objectName: "musicTab"
                }
            }
            MiniPlayer {
                id: mini
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
            }
        }
    }

    NavigatorHost {
        stack: navigator
    }

    SnackbarHost {
        anchors.fill: parent
    }

    GlassPopupHost {
        anchors.fill: parent
        scene: frame
    }
}
