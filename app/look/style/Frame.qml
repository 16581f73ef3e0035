import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// A card: the glass panel colour with rounded corners and a hairline.
T.Frame {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    padding: 16

    background: Rectangle {
        radius: AppTheme.cardRadius
        color: control.ThemeScope.glass.panel
        border.width: 1
        border.color: control.ThemeScope.glass.border
    }
}
