import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// A list entry with its switch mark at the end, in the item delegate's colours.
T.SwitchDelegate {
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
        leftPadding: control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: !control.mirrored ? control.indicator.width + control.spacing : 0

        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        alignment: control.display === IconLabel.IconOnly || control.display === IconLabel.TextUnderIcon ? Qt.AlignCenter : Qt.AlignLeft
        icon: control.icon
        text: control.text
        font: control.font
        color: control.contentColor
    }

    indicator: SwitchMark {
        control: control
        x: control.mirrored ? control.leftPadding : control.width - width - control.rightPadding
        y: control.topPadding + (control.availableHeight - height) / 2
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
