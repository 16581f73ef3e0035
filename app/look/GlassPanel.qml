pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// A frosted panel: its content inside `padding` on a translucent fill with a hairline border and
// rounded corners, over a blur of what lies beneath (`blurSource`, the shared backdrop unless
// set; it must not contain the panel), all within `margin`. `dark` is the form for dark media
// (black at 0.32, border white at 0.18); otherwise the style's panel fill and border. Where
// nothing blurs (no shader effects, or a software rasteriser) the fill is denser, so that its
// text reads over whatever lies beneath, light or dark.
Item {
    id: panel

    default property Item contentItem
    property real borderRadius: 0
    property real padding: 0
    property real leftPadding: padding
    property real rightPadding: padding
    property real topPadding: padding
    property real bottomPadding: padding
    property real margin: 0
    property real blur: 18
    property bool dark: false
    property Item blurSource: GlassEffects.backdrop

    readonly property color fill: dark ? GlassTheme.darkPanelFill(blurred)
                                       : (blurred ? GlassTheme.panel : GlassTheme.flatPanel)
    readonly property color borderColor: dark ? Qt.rgba(1, 1, 1, 0.18) : GlassTheme.border
    readonly property bool blurred: frost.active

    implicitWidth: (contentItem ? contentItem.implicitWidth : 0) + leftPadding + rightPadding + 2 * margin
    implicitHeight: (contentItem ? contentItem.implicitHeight : 0) + topPadding + bottomPadding + 2 * margin

    onContentItemChanged: {
        if (contentItem) {
            contentItem.parent = box;
            contentItem.anchors.fill = box;
            contentItem.anchors.leftMargin = Qt.binding(() => panel.leftPadding);
            contentItem.anchors.rightMargin = Qt.binding(() => panel.rightPadding);
            contentItem.anchors.topMargin = Qt.binding(() => panel.topPadding);
            contentItem.anchors.bottomMargin = Qt.binding(() => panel.bottomPadding);
        }
    }

    // The backdrop's frost first, so a layer with transparent parts still blurs onto glass.
    GlassFrost {
        anchors.fill: box
        visible: active && panel.blurSource !== GlassEffects.backdrop
        sigma: panel.blur
        radius: panel.borderRadius
    }

    GlassFrost {
        id: frost
        anchors.fill: box
        blurSource: panel.blurSource
        sigma: panel.blur
        radius: panel.borderRadius
    }

    Rectangle {
        id: box
        anchors.fill: parent
        anchors.margins: panel.margin
        radius: panel.borderRadius
        color: panel.fill
        border.width: 1
        border.color: panel.borderColor
    }
}
