import QtQuick
import QtQuick.Controls
import Vexalune

// The window's root as the program has it (pages, messages, dialogs), with the music section as
// the first page, for the music view tests.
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
                anchors.fill: parent
                initialItem: MusicTab {
                    objectName: "musicTab"
                }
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
