import QtQuick
import Vexalune

// A sharp black and white edge under a frosted panel (for the blur check on a real renderer).
Item {
    width: 400
    height: 300
    Item {
        id: scene
        anchors.fill: parent
        Rectangle { anchors.fill: parent; color: "black" }
        Rectangle { x: 200; width: 200; height: parent.height; color: "white" }
    }
    GlassPanel {
        objectName: "panel"
        x: 100; y: 100; width: 200; height: 100
        blurSource: scene
        blur: 18
        dark: false
    }
}
