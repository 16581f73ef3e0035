pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// One row of the player's sheets, drawn for their dark surface: a leading icon or text, a title
// with an optional subtitle, and a trailing text, icon or control.
ItemDelegate {
    id: row

    property string symbol
    property string leading
    property string subtitle
    property string trailing
    property string trailingIcon
    property bool selected: false
    property bool dense: false
    property color accent: AppTheme.darkScheme.primary
    default property alias trailingItems: trailingSlot.data

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(dense ? 40 : 48, content.implicitHeight + 16)
    focusPolicy: Qt.NoFocus
    highlighted: selected

    background: Rectangle {
        color: row.selected ? Qt.rgba(1, 1, 1, 0.08)
                            : row.pressed ? Qt.rgba(1, 1, 1, 0.12)
                                          : row.hovered ? Qt.rgba(1, 1, 1, 0.05) : "transparent"
    }

    contentItem: Item {
        id: content
        implicitHeight: Math.max(texts.implicitHeight, trailingSlot.implicitHeight)

        Item {
            id: lead
            width: row.symbol.length > 0 || row.leading.length > 0 ? 28 : 0
            height: parent.height
            AppIcon {
                anchors.centerIn: parent
                visible: row.symbol.length > 0
                name: row.symbol
                size: 20
                color: row.selected ? row.accent : Qt.rgba(1, 1, 1, 0.7)
            }
            Text {
                anchors.centerIn: parent
                visible: row.symbol.length === 0
                text: row.leading
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }

        Column {
            id: texts
            anchors.left: lead.right
            anchors.leftMargin: lead.width > 0 ? 12 : 0
            anchors.right: trailingBox.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "rowTitle"
                width: parent.width
                text: row.text
                color: row.selected ? row.accent : "white"
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                width: parent.width
                visible: row.subtitle.length > 0
                text: row.subtitle
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }

        Row {
            id: trailingBox
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                objectName: "rowTrailing"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.trailing.length > 0
                text: row.trailing
                color: row.selected ? row.accent : Qt.rgba(1, 1, 1, 0.7)
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.trailingIcon.length > 0
                name: row.trailingIcon
                size: 20
                color: row.accent
            }
            Row {
                id: trailingSlot
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
            }
        }
    }
}
