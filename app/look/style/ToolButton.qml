import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// An icon or short text on no fill, with a round state layer; the primary when checked.
T.ToolButton {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 8
    spacing: 8
    font.pixelSize: 14
    font.weight: Font.Medium

    icon.width: 24
    icon.height: 24
    icon.color: contentColor

    readonly property color contentColor: !control.enabled
        ? Color.transparent(control.ThemeScope.scheme.onSurface, 0.38)
        : control.checked || control.highlighted ? control.ThemeScope.scheme.primary
                                                 : control.ThemeScope.scheme.onSurface

    contentItem: IconLabel {
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        icon: control.icon
        text: control.text
        font: control.font
        color: control.contentColor
    }

    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 40
        radius: Math.min(width, height) / 2
        color: control.contentColor
        opacity: !control.enabled ? 0 : control.down ? 0.12 : control.hovered || control.visualFocus ? 0.08 : 0
    }
}
