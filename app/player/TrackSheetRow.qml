pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexalune

// One row of the player's track sheets: an optional symbol, a one-line label cut with an
// ellipsis, and whatever the row puts at its end. A marked row is drawn in the primary colour.
ItemDelegate {
    id: row

    property string symbol
    property string label
    property bool marked
    default property alias trailing: trail.data

    readonly property color ink: row.marked ? AppTheme.darkScheme.primary : "white"

    width: ListView.view ? ListView.view.width : parent.width
    implicitHeight: 48
    focusPolicy: Qt.NoFocus
    leftPadding: 20
    rightPadding: 12
    Accessible.name: row.label

    contentItem: RowLayout {
        spacing: 16
        AppIcon {
            visible: row.symbol.length > 0
            name: row.symbol
            size: 22
            color: row.ink
        }
        Text {
            Layout.fillWidth: true
            text: row.label
            color: row.ink
            font.pixelSize: 15
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppIcon {
            visible: row.marked
            name: "check"
            size: 20
            color: row.ink
        }
        Row {
            id: trail
            spacing: 4
        }
    }
    background: Rectangle {
        color: row.down ? Qt.rgba(1, 1, 1, 0.12) : row.hovered ? Qt.rgba(1, 1, 1, 0.06)
                                                              : "transparent"
    }
}
