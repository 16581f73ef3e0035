pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexalune

// The cast device picker (pickCastDevice): "Cast to TV" with a progress circle while searching,
// else a refresh button; "Searching..." or "Nothing found on this network" while no receiver is
// listed; one row per receiver, and choosing one closes the sheet with its index. All of it is
// CastDevicePickerState's.
Item {
    id: sheet
    objectName: "castDevicePicker"

    required property CastDevicePickerState picker
    signal done(var value)

    implicitWidth: 480
    implicitHeight: 16 + header.implicitHeight + 8
                    + (empty.visible ? empty.implicitHeight + 32 : 0) + rows.contentHeight + 24

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 16
        anchors.bottomMargin: 24
        spacing: 0

        RowLayout {
            id: header
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 12
            Layout.bottomMargin: 8
            implicitHeight: 40

            Text {
                Layout.fillWidth: true
                text: AppStrings.castToTv
                color: "white"
                font.pixelSize: 18
                font.weight: 700
            }
            BusyIndicator {
                objectName: "castSearching"
                visible: sheet.picker.searching
                running: visible
                implicitWidth: 20
                implicitHeight: 20
            }
            ToolButton {
                objectName: "castRefresh"
                visible: !sheet.picker.searching
                focusPolicy: Qt.NoFocus
                onClicked: sheet.picker.refresh()
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.refreshAction
                contentItem: AppIcon {
                    name: "refresh"
                    size: 22
                    color: "white"
                }
            }
        }

        Text {
            id: empty
            objectName: "castEmptyText"
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            visible: text.length > 0
            text: sheet.picker.emptyText
            color: Qt.rgba(1, 1, 1, 0.7)
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 15
        }

        ListView {
            id: rows
            objectName: "castTargets"
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: contentHeight
            interactive: contentHeight > height
            clip: true
            model: sheet.picker.rows
            delegate: PlayerSheetRow {
                required property var modelData
                required property int index
                objectName: "castTarget" + index
                width: ListView.view.width
                symbol: modelData.chromecast ? "cast" : "tv"
                text: modelData.name
                subtitle: modelData.subtitle
                onClicked: sheet.done(index)
            }
        }
    }
}
