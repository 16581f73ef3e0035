import QtQuick
import QtQuick.Controls
import Vexalune

// The window's root as the program has it, for the home screen's view tests.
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
}
