pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexalune

// A row of the settings page and the Me tab: an optional leading icon, the title and an optional
// subtitle. `switchable` adds a switch at its end showing `on`; a click on the row or the switch
// emits switched() with the other value, and the owner's state moves the switch. `danger` draws
// the icon and title in the error colour.
ItemDelegate {
    id: row

    property string title
    property string subtitle
    property string iconName
    property bool danger: false
    property bool switchable: false
    property bool on: false

    signal switched(bool value)

    onClicked: if (row.switchable) row.switched(!row.on)

    Layout.fillWidth: true
    leftPadding: 24
    rightPadding: 24
    topPadding: 10
    bottomPadding: 10

    contentItem: RowLayout {
        spacing: 16
        AppIcon {
            visible: row.iconName !== ""
            name: row.iconName
            color: row.danger ? AppTheme.error : AppTheme.onSurfaceVariant
            Layout.alignment: Qt.AlignVCenter
        }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text {
                width: parent.width
                text: row.title
                color: row.danger ? AppTheme.error : AppTheme.onSurface
                font.pixelSize: 16
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                visible: text !== ""
                text: row.subtitle
                color: AppTheme.onSurfaceVariant
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
        }
        Switch {
            objectName: row.objectName + "Switch"
            visible: row.switchable
            checked: row.on
            // It does not toggle itself: the state it shows comes back through `on`.
            checkable: false
            focusPolicy: Qt.NoFocus
            Layout.alignment: Qt.AlignVCenter
            onClicked: row.switched(!row.on)
        }
    }
}
