import QtQuick
import QtQuick.Controls
import Vexalune

// The window's root as the program has it (pages, messages, dialogs and sheets), for the
// library's view tests.
Item {
    id: root
    width: 1100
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
                initialItem: LibraryScreen {}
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
