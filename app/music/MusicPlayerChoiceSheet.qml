pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// A sheet of the music player that closes on a choice: the padded title and one row per choice
// (speed, look, crossfade), the current one with a check mark. Answers the chosen row's index.
Item {
    id: sheet
    objectName: "musicChoiceSheet"

    required property MusicPlayerScreenState screen
    required property string title
    // [{ label, checked }]
    required property var rows

    signal done(var value)

    // The screen's state may go before the sheet does (music stopping closes both).
    readonly property color accent: screen ? screen.theme.primary : "transparent"

    implicitHeight: column.implicitHeight + 24

    Connections {
        target: sheet.screen
        function onSheetsClosing() { sheet.done(undefined) }
    }

    Column {
        id: column
        y: 12
        width: parent.width

        Text {
            x: 20
            width: parent.width - 40
            height: 48
            verticalAlignment: Text.AlignVCenter
            text: sheet.title
            color: "white"
            font.pixelSize: 18
            font.weight: Font.Bold
        }
        Repeater {
            model: sheet.rows
            delegate: PlayerSheetRow {
                required property int index
                required property var modelData
                objectName: "choice" + index
                text: modelData.label
                accent: sheet.accent
                trailingIcon: modelData.checked ? "check" : ""
                onClicked: sheet.done(index)
            }
        }
    }
}
