import QtQuick
import QtQuick.Controls
import Vexalune

// The window's root as the program has it (backdrop, page stack with the home screen, pages
// host), for this benchmark and for bench/music_tab, which shows it before the music section.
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
                anchors.fill: parent
                initialItem: LibraryScreen {}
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
