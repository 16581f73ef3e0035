import QtQuick
import QtQuick.Controls
import Vexalune

// Plain controls with nothing set about their colours: in the theme in use, in a dark scope
// like the player's, and one made outside the dark scope and put in it afterwards.
Item {
    id: root
    width: 800
    height: 600

    readonly property ToolTip tip: toolButton.ToolTip.toolTip
    property Item lateButton: null

    function placeLateButton() {
        root.lateButton = lateComponent.createObject(null);
        root.lateButton.parent = darkScope;
    }

    GlassBackground {
        anchors.fill: parent

        Column {
            x: 16
            y: 16
            spacing: 8

            Button { objectName: "button"; text: "Refresh" }
            Button { objectName: "filledButton"; text: "OK"; highlighted: true }
            Button { objectName: "flatButton"; text: "Cancel"; flat: true }
            TextField { objectName: "textField"; placeholderText: "Search videos" }
            Slider { objectName: "slider"; value: 0.5 }
            Switch { objectName: "switchOn"; checked: true; text: "Shuffle" }
            CheckBox { objectName: "checkBox"; checked: true; text: "Remember" }
            ComboBox { objectName: "comboBox"; model: ["Fit", "Fill (crop)"] }
            ItemDelegate { objectName: "delegate"; text: "Date, newest first"; highlighted: true }
            Label { objectName: "label"; text: "12 videos" }
            ToolButton {
                id: toolButton
                objectName: "toolButton"
                text: "1.0x"
                ToolTip.text: "Speed"
            }
        }

        Menu {
            objectName: "menu"
            MenuItem { objectName: "menuItem"; text: "Sort by" }
            MenuItem { objectName: "checkedMenuItem"; text: "Name, A to Z"; checkable: true; checked: true }
        }

        GlassPanel {
            objectName: "panel"
            x: 400
            y: 16
            width: 200
            height: 64
        }

        Rectangle {
            id: darkScope
            objectName: "darkScope"
            x: 400
            y: 200
            width: 300
            height: 300
            color: "black"
            ThemeScope.dark: true

            TextField { objectName: "darkTextField"; x: 16; y: 16 }
            Item {
                // A control some levels down, under an item with no scope of its own.
                Item {
                    Button { objectName: "darkButton"; y: 80; text: "Try again" }
                }
            }
            ToolButton {
                id: darkToolButton
                objectName: "darkToolButton"
                y: 140
                text: "1.0x"
                onClicked: darkMenu.open()
                Menu {
                    id: darkMenu
                    objectName: "darkMenu"
                    Repeater {
                        model: [1.0, 1.5]
                        MenuItem {
                            required property real modelData
                            objectName: "darkMenuItem" + modelData
                            text: modelData + "x"
                        }
                    }
                }
            }
        }
    }

    Component {
        id: lateComponent
        Item {
            Button { objectName: "placedButton"; text: "Later" }
        }
    }
}
