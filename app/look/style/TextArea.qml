import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// Multi-line text in the theme's colours, with the outlined frame of the text field.
T.TextArea {
    id: control

    implicitWidth: Math.max(contentWidth + leftPadding + rightPadding,
                            implicitBackgroundWidth + leftInset + rightInset,
                            placeholder.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(contentHeight + topPadding + bottomPadding,
                             implicitBackgroundHeight + topInset + bottomInset,
                             placeholder.implicitHeight + topPadding + bottomPadding)

    topPadding: 12
    bottomPadding: 12
    leftPadding: 16
    rightPadding: 16
    font.pixelSize: 16

    color: control.enabled ? control.ThemeScope.scheme.onSurface
                           : Color.transparent(control.ThemeScope.scheme.onSurface, 0.38)
    selectionColor: Color.transparent(control.ThemeScope.scheme.primary, 0.4)
    selectedTextColor: control.ThemeScope.scheme.onSurface
    placeholderTextColor: control.enabled ? control.ThemeScope.scheme.onSurfaceVariant
                                          : Color.transparent(control.ThemeScope.scheme.onSurface, 0.38)

    PlaceholderText {
        id: placeholder
        x: control.leftPadding
        y: control.topPadding
        width: control.width - (control.leftPadding + control.rightPadding)
        height: control.height - (control.topPadding + control.bottomPadding)

        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        visible: !control.length && !control.preeditText && (!control.activeFocus || control.horizontalAlignment !== Qt.AlignHCenter)
        elide: Text.ElideRight
        renderType: control.renderType
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 48
        radius: AppTheme.textFieldRadius
        color: "transparent"
        border.width: control.activeFocus ? 2 : 1
        border.color: {
            const scheme = control.ThemeScope.scheme;
            if (!control.enabled)
                return Color.transparent(scheme.onSurface, 0.12);
            if (control.activeFocus)
                return scheme.primary;
            return control.hovered ? scheme.onSurface : scheme.outline;
        }
    }
}
