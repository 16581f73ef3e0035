import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// A list entry: on-surface text on no fill, the secondary container when highlighted, with the
// on-surface state layer while hovered or pressed.
T.ItemDelegate {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    padding: 12
    leftPadding: 16
    rightPadding: 16
    spacing: 16
    font.pixelSize: 14

    icon.width: 24
    icon.height: 24
    icon.color: contentColor

    readonly property color contentColor: !control.enabled
        ? Color.transparent(control.ThemeScope.scheme.onSurface, 0.38)
        : control.highlighted ? control.ThemeScope.scheme.onSecondaryContainer
                              : control.ThemeScope.scheme.onSurface

    contentItem: IconLabel {
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        alignment: control.display === IconLabel.IconOnly || control.display === IconLabel.TextUnderIcon ? Qt.AlignCenter : Qt.AlignLeft
        icon: control.icon
        text: control.text
        font: control.font
        color: control.contentColor
    }

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 48
        color: control.highlighted ? control.ThemeScope.scheme.secondaryContainer : "transparent"

        Rectangle {
            anchors.fill: parent
            color: control.contentColor
            opacity: !control.enabled ? 0 : control.down ? 0.12 : control.hovered || control.visualFocus ? 0.08 : 0
        }
    }
}
