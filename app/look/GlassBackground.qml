pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// The glass backdrop under all pages: the style's background lit by three glows, with the
// children laid over it. Its glows are the shared layer that panels blur by default.
Item {
    id: root

    default property alias content: layer.data
    property bool shared: true

    GlassGlowItem {
        id: glow
        anchors.fill: parent
        style: GlassTheme.style
        shared: root.shared
    }

    Item {
        id: layer
        anchors.fill: parent
    }
}
