import QtQuick
import QtQuick.Controls
import Vexalune

// Plain Qt Quick controls in the application's style: nothing here sets a colour. The right
// side is a dark scope like the video player's, which stays dark in the light theme.
Item {
    id: page

    Column {
        x: 24
        y: 88
        width: parent.width * 0.5 - 250
        spacing: 14

        TextField {
            width: parent.width
            placeholderText: "Search videos"
        }
        TextField {
            width: parent.width
            text: "Holiday clip"
            focus: true
        }
        Row {
            spacing: 8
            Button { text: "Refresh" }
            Button { text: "Play"; highlighted: true }
            Button { text: "Cancel"; flat: true }
            Button { text: "Grid"; checkable: true; checked: true }
        }
        Row {
            spacing: 24
            Switch { text: "Shuffle"; checked: true }
            Switch { text: "Repeat" }
        }
        Row {
            spacing: 24
            CheckBox { text: "Remember"; checked: true }
            RadioButton { text: "Fit"; checked: true }
            RadioButton { text: "Fill" }
        }
        Slider { width: parent.width; value: 0.35 }
        ProgressBar { width: parent.width; value: 0.6 }
        ComboBox {
            width: 260
            model: ["Date, newest first", "Name, A to Z", "Longest first"]
        }
        Row {
            spacing: 8
            ToolButton {
                id: tip
                text: "1.0x"
                ToolTip.text: "Speed"
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: "16 videos \u2022 75.6 MB"
            }
        }
    }

    Button {
        id: viewButton
        x: parent.width * 0.5 - 210
        y: 88
        text: "View"
        Menu {
            id: viewMenu
            y: viewButton.height
            MenuItem { text: "Sort by"; icon.name: "" }
            MenuItem { text: "Show as list" }
            MenuSeparator {}
            MenuItem { text: "Date, newest first"; checkable: true; checked: true }
            MenuItem { text: "Name, A to Z"; checkable: true }
            MenuItem { text: "Grid columns"; enabled: false }
        }
    }

    // Like the video player: the dark theme whatever the mode.
    Rectangle {
        id: player
        x: parent.width * 0.5
        y: 72
        width: parent.width * 0.5 - 24
        height: parent.height - 200
        radius: 18
        color: "black"
        ThemeScope.dark: true

        Label {
            x: 20
            y: 16
            text: "In the player"
            font.pixelSize: 16
        }
        Column {
            x: 20
            y: 56
            width: parent.width - 40
            spacing: 14
            Slider { width: parent.width; value: 0.7 }
            Row {
                spacing: 12
                Button { text: "Try again"; flat: true }
                Button { text: "Track 2"; highlighted: true }
                Switch { text: "Background play"; checked: true }
            }
            TextField { width: parent.width; placeholderText: "Search subtitles" }
        }
        ToolButton {
            id: speed
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            text: "1.5x"
            Menu {
                id: speedMenu
                y: -height
                Repeater {
                    model: [0.5, 1.0, 1.5, 2.0]
                    MenuItem {
                        required property real modelData
                        text: modelData.toFixed(1) + "x"
                        checkable: true
                        checked: modelData === 1.5
                    }
                }
            }
        }
    }

    Timer {
        interval: 200
        running: true
        onTriggered: {
            viewMenu.open();
            speedMenu.open();
            tip.ToolTip.show("Playback speed");
        }
    }
}
