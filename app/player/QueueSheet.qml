pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The queue sheet: one row per item of the play list (its place or a play symbol for the one
// playing, its title, its length). Choosing a row closes the sheet with its index.
Item {
    id: sheet
    objectName: "queueSheet"

    required property PlayerScreenState screen
    required property var rows

    signal done(var value)

    implicitHeight: list.contentHeight + 24

    Connections {
        target: sheet.screen
        function onSheetsClosing() { sheet.done(undefined) }
    }

    ListView {
        id: list
        objectName: "queueList"
        anchors.fill: parent
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: sheet.rows
        ScrollBar.vertical: ScrollBar {}
        delegate: PlayerSheetRow {
            required property int index
            required property var modelData
            objectName: "queueRow" + index
            dense: true
            width: ListView.view.width
            symbol: modelData.current ? "play_arrow" : ""
            leading: modelData.marker
            text: modelData.title
            trailing: modelData.time
            selected: modelData.current
            onClicked: sheet.done(index)
        }
    }
}
