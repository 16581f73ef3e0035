import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// The track and thumb of a switch (Switch, SwitchDelegate): a primary track with an on-primary
// thumb when on, an outlined track with a small outline thumb when off.
Rectangle {
    id: mark

    required property T.AbstractButton control

    readonly property color onColor: mark.control.ThemeScope.scheme.primary
    readonly property bool on: mark.control.checked

    implicitWidth: 52
    implicitHeight: 32
    radius: 16
    opacity: mark.control.enabled ? 1 : 0.38
    color: mark.on ? mark.onColor : mark.control.ThemeScope.scheme.surfaceContainerHighest
    border.width: mark.on ? 0 : 2
    border.color: mark.control.ThemeScope.scheme.outline

    Rectangle {
        // The thumb keeps the same gap to the track's ends whatever its size.
        readonly property real gap: (mark.height - height) / 2
        x: gap + mark.control.visualPosition * (mark.width - width - 2 * gap)
        y: gap
        width: mark.control.down ? 28 : (mark.on ? 24 : 16)
        height: width
        radius: width / 2
        color: mark.on ? mark.control.ThemeScope.scheme.onPrimary : mark.control.ThemeScope.scheme.outline

        Behavior on x {
            enabled: !mark.control.down
            NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
        }
        Behavior on width {
            NumberAnimation { duration: 120 }
        }
    }
}
