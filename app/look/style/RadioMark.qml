import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// The ring of a radio button (RadioButton, RadioDelegate): on-surface-variant when clear, the
// primary with a dot when chosen.
Rectangle {
    id: mark

    required property T.AbstractButton control
    readonly property color ringColor: !mark.control.enabled
        ? Color.transparent(mark.control.ThemeScope.scheme.onSurface, 0.38)
        : mark.control.checked ? mark.control.ThemeScope.scheme.primary
                               : mark.control.ThemeScope.scheme.onSurfaceVariant

    implicitWidth: 20
    implicitHeight: 20
    radius: 10
    color: "transparent"
    border.width: 2
    border.color: mark.ringColor

    Rectangle {
        anchors.centerIn: parent
        width: 40
        height: 40
        radius: 20
        z: -1
        color: mark.ringColor
        opacity: !mark.control.enabled ? 0 : mark.control.down ? 0.12 : mark.control.hovered || mark.control.visualFocus ? 0.08 : 0
    }

    Rectangle {
        anchors.centerIn: parent
        visible: mark.control.checked
        width: 10
        height: 10
        radius: 5
        color: mark.ringColor
    }
}
