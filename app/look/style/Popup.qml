import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// A plain popup on the glass menu colour with rounded corners and a hairline.
T.Popup {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    padding: 12

    background: Rectangle {
        radius: AppTheme.menuRadius
        color: control.ThemeScope.glass.menu
        border.width: 1
        border.color: control.ThemeScope.glass.border
    }

    T.Overlay.modal: Rectangle {
        color: Color.transparent(control.ThemeScope.scheme.scrim, 0.5)
    }
    T.Overlay.modeless: Rectangle {
        color: Color.transparent(control.ThemeScope.scheme.scrim, 0.12)
    }
}
