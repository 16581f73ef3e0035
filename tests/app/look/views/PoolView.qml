import QtQuick
import Vexalune

// Two panels of different strengths over one layer.
Item {
    width: 400
    height: 300
    property alias blurLayer: scene
    Item {
        id: scene
        anchors.fill: parent
        Rectangle { anchors.fill: parent; color: "steelblue" }
    }
    GlassPanel { x: 20; y: 20; width: 100; height: 60; blurSource: scene; blur: 18 }
    GlassPanel { objectName: "second"; x: 200; y: 20; width: 100; height: 60; blurSource: scene; blur: 22 }
}
