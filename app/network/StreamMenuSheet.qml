pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The content of a history entry's menu: its label over its address, a divider, then one row
// per action ({action, icon, title}). Answers the action of the row chosen.
Item {
    id: sheet

    property string label
    property string url
    property var rows: []

    signal done(var value)

    implicitWidth: 560
    implicitHeight: column.implicitHeight + 16

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: parent.width
            topPadding: 20

            Text {
                x: 24
                width: parent.width - 48
                text: sheet.label
                color: AppTheme.onSurface
                font.pixelSize: 17
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Text {
                x: 24
                width: parent.width - 48
                text: sheet.url
                color: AppTheme.onSurfaceVariant
                font.pixelSize: 12
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 2
                elide: Text.ElideRight
                bottomPadding: 12
            }
            Rectangle {
                x: 16
                width: parent.width - 32
                height: 1
                color: GlassTheme.border
            }
            Repeater {
                model: sheet.rows
                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    objectName: "menu:" + modelData.action
                    width: column.width
                    height: 52
                    leftPadding: 24
                    contentItem: Row {
                        spacing: 16
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: row.modelData.icon
                            color: AppTheme.onSurfaceVariant
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.title
                            color: AppTheme.onSurface
                            font.pixelSize: 15
                        }
                    }
                    onClicked: sheet.done(row.modelData.action)
                }
            }
        }
    }
}
