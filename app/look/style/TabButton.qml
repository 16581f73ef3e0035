import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// A tab's label: on-surface and semi-bold when it is the current tab, on-surface-variant
// otherwise, with a rounded state layer.
T.TabButton {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 12
    spacing: 8
    font.pixelSize: 14
    font.weight: control.checked ? Font.DemiBold : Font.Normal

    icon.width: 24
    icon.height: 24
    icon.color: contentColor

    readonly property color contentColor: !control.enabled
        ? Color.transparent(control.ThemeScope.scheme.onSurface, 0.38)
        : control.checked ? control.ThemeScope.scheme.onSurface : control.ThemeScope.scheme.onSurfaceVariant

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
        implicitHeight: 48
        radius: AppTheme.tabSplashRadius
        color: control.contentColor
        opacity: !control.enabled ? 0 : control.down ? 0.12 : control.hovered || control.visualFocus ? 0.08 : 0
    }
}
