import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// A round button: the primary when highlighted, tonal glass otherwise, no fill when flat.
T.RoundButton {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 8
    spacing: 8
    font.pixelSize: 14
    font.weight: Font.Medium

    icon.width: 24
    icon.height: 24
    icon.color: contentColor

    readonly property color contentColor: {
        const scheme = control.ThemeScope.scheme;
        if (!control.enabled)
            return Color.transparent(scheme.onSurface, 0.38);
        if (control.highlighted)
            return scheme.onPrimary;
        if (control.checked)
            return scheme.onSecondaryContainer;
        return control.flat ? scheme.onSurface : scheme.primary;
    }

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
        implicitWidth: 48
        implicitHeight: 48
        radius: control.radius
        color: {
            const scheme = control.ThemeScope.scheme;
            if (control.flat)
                return "transparent";
            if (!control.enabled)
                return Color.transparent(scheme.onSurface, 0.12);
            if (control.highlighted)
                return scheme.primary;
            if (control.checked)
                return scheme.secondaryContainer;
            return scheme.surfaceContainerHighest;
        }
        border.width: control.visualFocus ? 2 : (control.flat || control.highlighted || control.checked ? 0 : 1)
        border.color: control.visualFocus ? control.ThemeScope.scheme.primary : control.ThemeScope.glass.border

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.contentColor
            opacity: !control.enabled ? 0 : control.down ? 0.12 : control.hovered ? 0.08 : 0
        }
    }
}
