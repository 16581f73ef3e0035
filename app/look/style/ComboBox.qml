import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// An outlined field like the text field with a drop-down arrow; its list opens on the glass menu
// colour like a menu, the current entry in bold.
T.ComboBox {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    padding: 4
    leftPadding: padding + (!control.mirrored || !indicator || !indicator.visible ? 12 : indicator.width + spacing)
    rightPadding: padding + (control.mirrored || !indicator || !indicator.visible ? 12 : indicator.width + spacing)
    spacing: 4
    font.pixelSize: 16

    delegate: ItemDelegate {
        width: ListView.view.width
        text: control.textRole ? (Array.isArray(control.model) ? modelData[control.textRole] : model[control.textRole])
                               : modelData
        font.weight: control.currentIndex === index ? Font.DemiBold : Font.Normal
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
    }

    indicator: AppIcon {
        x: control.mirrored ? control.padding + 8 : control.width - width - control.padding - 8
        y: control.topPadding + (control.availableHeight - height) / 2
        name: control.popup.visible ? "arrow_drop_up" : "arrow_drop_down"
        size: 24
        color: control.enabled ? control.ThemeScope.scheme.onSurfaceVariant
                               : Color.transparent(control.ThemeScope.scheme.onSurface, 0.38)
    }

    contentItem: T.TextField {
        leftPadding: control.mirrored ? 0 : 4
        rightPadding: control.mirrored ? 4 : 0

        text: control.editable ? control.editText : control.displayText

        enabled: control.editable
        autoScroll: control.editable
        readOnly: control.down
        inputMethodHints: control.inputMethodHints
        validator: control.validator
        selectByMouse: control.selectTextByMouse

        font: control.font
        color: control.enabled ? control.ThemeScope.scheme.onSurface
                               : Color.transparent(control.ThemeScope.scheme.onSurface, 0.38)
        selectionColor: Color.transparent(control.ThemeScope.scheme.primary, 0.4)
        selectedTextColor: control.ThemeScope.scheme.onSurface
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitWidth: 160
        implicitHeight: 48
        radius: AppTheme.textFieldRadius
        visible: !control.flat || control.down || control.hovered
        color: control.flat ? Color.transparent(control.ThemeScope.scheme.onSurface, control.down ? 0.12 : 0.08)
                            : "transparent"
        border.width: control.flat ? 0 : (control.activeFocus || control.popup.visible ? 2 : 1)
        border.color: {
            const scheme = control.ThemeScope.scheme;
            if (!control.enabled)
                return Color.transparent(scheme.onSurface, 0.12);
            if (control.activeFocus || control.popup.visible)
                return scheme.primary;
            return control.hovered ? scheme.onSurface : scheme.outline;
        }
    }

    popup: T.Popup {
        y: control.height + 4
        width: control.width
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding,
                         control.Window.height - topMargin - bottomMargin)
        topMargin: 8
        bottomMargin: 8
        topPadding: 8
        bottomPadding: 8

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0

            T.ScrollIndicator.vertical: ScrollIndicator {}
        }

        background: Rectangle {
            radius: AppTheme.menuRadius
            color: control.ThemeScope.glass.menu
            border.width: 1
            border.color: control.ThemeScope.glass.border
        }

        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120; easing.type: Easing.OutCubic }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 90; easing.type: Easing.InCubic }
        }
    }
}
