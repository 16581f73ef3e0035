import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// The box of a check box (CheckBox, CheckDelegate): outlined when clear, the primary with an
// on-primary check or dash when checked or partly checked.
Rectangle {
    id: mark

    required property T.AbstractButton control
    readonly property int checkState: mark.control.checkState
    readonly property bool filled: mark.checkState !== Qt.Unchecked
    readonly property color onColor: mark.control.enabled ? mark.control.ThemeScope.scheme.primary
                                                          : Color.transparent(mark.control.ThemeScope.scheme.onSurface, 0.38)

    implicitWidth: 18
    implicitHeight: 18
    radius: 2
    color: mark.filled ? mark.onColor : "transparent"
    border.width: mark.filled ? 0 : 2
    border.color: mark.control.enabled ? mark.control.ThemeScope.scheme.onSurfaceVariant
                                       : Color.transparent(mark.control.ThemeScope.scheme.onSurface, 0.38)

    // The state layer around the box.
    Rectangle {
        anchors.centerIn: parent
        width: 40
        height: 40
        radius: 20
        z: -1
        color: mark.filled ? mark.onColor : mark.control.ThemeScope.scheme.onSurface
        opacity: !mark.control.enabled ? 0 : mark.control.down ? 0.12 : mark.control.hovered || mark.control.visualFocus ? 0.08 : 0
    }

    AppIcon {
        anchors.centerIn: parent
        visible: mark.checkState === Qt.Checked
        name: "check"
        size: 16
        color: mark.control.ThemeScope.scheme.onPrimary
    }

    Rectangle {
        anchors.centerIn: parent
        visible: mark.checkState === Qt.PartiallyChecked
        width: 10
        height: 2
        color: mark.control.ThemeScope.scheme.onPrimary
    }
}
