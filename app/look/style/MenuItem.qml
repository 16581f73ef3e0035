import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// A menu entry: on-surface text with a check mark in the primary when it is checked and an arrow
// to its sub-menu; the on-surface state layer while hovered or pressed.
T.MenuItem {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    padding: 8
    leftPadding: 12
    rightPadding: 12
    spacing: 12
    font.pixelSize: 14

    icon.width: 24
    icon.height: 24
    icon.color: control.enabled ? control.ThemeScope.scheme.onSurfaceVariant
                                : Color.transparent(control.ThemeScope.scheme.onSurface, 0.38)

    contentItem: IconLabel {
        readonly property real arrowPadding: control.subMenu && control.arrow ? control.arrow.width + control.spacing : 0
        readonly property real indicatorPadding: control.checkable && control.indicator ? control.indicator.width + control.spacing : 0
        leftPadding: !control.mirrored ? indicatorPadding : arrowPadding
        rightPadding: control.mirrored ? indicatorPadding : arrowPadding

        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        alignment: Qt.AlignLeft
        icon: control.icon
        text: control.text
        font: control.font
        color: control.enabled ? control.ThemeScope.scheme.onSurface
                               : Color.transparent(control.ThemeScope.scheme.onSurface, 0.38)
    }

    indicator: AppIcon {
        x: control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        visible: control.checkable
        opacity: control.checked ? 1 : 0
        name: "check"
        size: 20
        color: control.enabled ? control.ThemeScope.scheme.primary
                               : Color.transparent(control.ThemeScope.scheme.onSurface, 0.38)
    }

    arrow: AppIcon {
        x: control.mirrored ? control.leftPadding : control.width - width - control.rightPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        visible: control.subMenu
        name: control.mirrored ? "arrow_left" : "arrow_right"
        size: 24
        color: control.ThemeScope.scheme.onSurfaceVariant
    }

    background: Rectangle {
        implicitWidth: 160
        implicitHeight: 48
        color: control.ThemeScope.scheme.onSurface
        opacity: !control.enabled ? 0 : control.down ? 0.12 : control.highlighted ? 0.08 : 0
    }
}
