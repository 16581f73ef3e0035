import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// An app bar: the glass panel colour with a hairline along its bottom (its top in a footer).
T.ToolBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    padding: 4

    background: Rectangle {
        implicitHeight: 64
        color: control.ThemeScope.glass.panel

        Rectangle {
            width: parent.width
            height: 1
            y: control.position === T.ToolBar.Footer ? 0 : parent.height - 1
            color: control.ThemeScope.glass.border
        }
    }
}
