import QtQuick
import QtQuick.Controls
import Vexalune

// The window's root as the program has it (backdrop, page stack, pages and popups host), with an
// empty page under the pages the benchmark opens.
Item {
    id: root
    width: 1280
    height: 800

    Item {
        id: frame
        anchors.fill: parent
        GlassBackground {
            anchors.fill: parent
            StackView {
                id: navigator
                objectName: "navigator"
                anchors.fill: parent
                initialItem: Item {}
            }
        }
    }

    NavigatorHost {
        stack: navigator
    }

    GlassPopupHost {
        anchors.fill: parent
        scene: frame
    }
}
