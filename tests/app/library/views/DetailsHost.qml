import QtQuick
import Vexalune

// A window's root with only the popup host, for the details dialog.
Item {
    width: 900
    height: 700

    Item {
        id: scene
        anchors.fill: parent
        GlassBackground {
            anchors.fill: parent
        }
    }

    GlassPopupHost {
        objectName: "host"
        anchors.fill: parent
        scene: scene
    }
}
