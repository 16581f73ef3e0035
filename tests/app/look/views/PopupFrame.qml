import QtQuick
import Vexalune

// A root like the application's: the scene under the popups and the popup host over it.
Item {
    width: 800
    height: 800

    Item {
        id: scene
        anchors.fill: parent
        GlassBackground {
            anchors.fill: parent
            GlassPanel {
                objectName: "panel"
                x: 100; y: 100; width: 300; height: 100
                borderRadius: 18
            }
        }
    }

    GlassPopupHost {
        objectName: "host"
        anchors.fill: parent
        scene: scene
    }
}
