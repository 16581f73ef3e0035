pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The selection's controls in the home screen's app bar: its buttons, then "More" with the menu
// of the rest.
Row {
    id: actions
    spacing: 4

    required property LibraryScreenState home

    Repeater {
        model: actions.home.selectionBar.controls
        delegate: ToolButton {
            id: control
            required property int index
            required property var modelData
            objectName: "selectionControl:" + control.modelData.text
            visible: !control.modelData.inMenu
            enabled: control.modelData.enabled
            contentItem: AppIcon {
                name: control.modelData.icon
                color: AppTheme.onSurface
                opacity: control.enabled ? 1 : 0.38
            }
            ToolTip.visible: hovered
            ToolTip.text: control.modelData.text
            onClicked: {
                if (control.modelData.opensMenu)
                    selectionMenu.popup(control, 0, control.height);
                else
                    actions.home.selectionBar.trigger(control.index);
            }
        }
    }

    Menu {
        id: selectionMenu
        objectName: "selectionMenu"
        Repeater {
            model: actions.home.selectionBar.controls
            delegate: MenuItem {
                id: entry
                required property int index
                required property var modelData
                objectName: "selectionEntry:" + entry.modelData.text
                visible: entry.modelData.inMenu
                height: visible ? implicitHeight : 0
                text: entry.modelData.text
                onTriggered: actions.home.selectionBar.trigger(entry.index)
            }
        }
    }
}
