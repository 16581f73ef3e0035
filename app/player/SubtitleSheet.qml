pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexalune

// The controls' subtitle sheet: off, the item's subtitle files, its embedded tracks, the file
// picker and the online search; while a subtitle shows, the sync row and the six style rows,
// which redraw in place. Everything it shows is the SubtitleSheetModel's; choosing an entry
// closes the sheet with the entry's value (the controls apply it once the sheet has gone).
Item {
    id: sheet
    objectName: "subtitleSheet"

    required property SubtitleSheetModel model
    signal done(var value)

    implicitWidth: 640
    implicitHeight: content.implicitHeight + 24

    Connections {
        target: sheet.model
        function onDismissRequested() { sheet.done(undefined) }
    }

    component StyleButton: Button {
        id: styleButton
        flat: true
        focusPolicy: Qt.NoFocus
        palette.buttonText: AppTheme.darkScheme.primary
        contentItem: Text {
            text: styleButton.text
            color: AppTheme.darkScheme.primary
            font.pixelSize: 15
            font.weight: Font.Medium
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    // A compact row with a switch; the row and the switch both flip it.
    component SwitchRow: TrackSheetRow {
        id: switchRow
        property bool on
        signal switched(bool value)
        implicitHeight: 44
        onClicked: switchRow.switched(!switchRow.on)
        Switch {
            id: toggle
            objectName: switchRow.objectName + "Switch"
            focusPolicy: Qt.NoFocus
            checked: switchRow.on
            onToggled: switchRow.switched(checked)
            indicator: Rectangle {
                x: toggle.leftPadding
                y: (toggle.height - height) / 2
                implicitWidth: 40
                implicitHeight: 22
                radius: 11
                color: toggle.checked ? AppTheme.darkScheme.primary : Qt.rgba(1, 1, 1, 0.2)
                Rectangle {
                    x: toggle.checked ? parent.width - width - 3 : 3
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    radius: 8
                    color: toggle.checked ? AppTheme.darkScheme.onPrimary : Qt.rgba(1, 1, 1, 0.85)
                    Behavior on x { NumberAnimation { duration: 120 } }
                }
            }
        }
    }

    Flickable {
        anchors.fill: parent
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            width: parent.width

            Repeater {
                model: sheet.model.entries
                TrackSheetRow {
                    required property var modelData
                    objectName: "subtitleEntry_" + modelData.value
                    width: content.width
                    label: modelData.label
                    marked: modelData.marked
                    onClicked: sheet.done(modelData.value)
                }
            }
            TrackSheetRow {
                objectName: "chooseSubtitleFile"
                visible: sheet.model.canPick
                width: content.width
                symbol: "file_open"
                label: AppStrings.chooseSubtitleFile
                onClicked: sheet.done(sheet.model.pickValue)
            }
            TrackSheetRow {
                objectName: "findSubtitlesOnline"
                visible: sheet.model.canFind
                width: content.width
                symbol: "travel_explore"
                label: AppStrings.findSubtitlesOnline
                onClicked: sheet.done(sheet.model.findValue)
            }

            Column {
                objectName: "subtitleRows"
                visible: sheet.model.rowsShown
                width: content.width

                Rectangle {
                    width: parent.width
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.12)
                }
                TrackSheetRow {
                    objectName: "syncRow"
                    width: content.width
                    symbol: "timer"
                    label: sheet.model.syncText
                    hoverEnabled: false
                    ToolButton {
                        objectName: "syncMinus"
                        focusPolicy: Qt.NoFocus
                        contentItem: AppIcon { name: "remove"; size: 22; color: "white" }
                        onClicked: sheet.model.adjustSubDelay(-0.5)
                    }
                    ToolButton {
                        objectName: "syncPlus"
                        focusPolicy: Qt.NoFocus
                        contentItem: AppIcon { name: "add"; size: 22; color: "white" }
                        onClicked: sheet.model.adjustSubDelay(0.5)
                    }
                }
                TrackSheetRow {
                    objectName: "fontSizeRow"
                    width: content.width
                    symbol: "format_size"
                    label: AppStrings.subtitleFontSize
                    onClicked: sheet.model.nextFontSize()
                    StyleButton {
                        text: sheet.model.fontSizeText
                        onClicked: sheet.model.nextFontSize()
                    }
                }
                TrackSheetRow {
                    objectName: "colorRow"
                    width: content.width
                    symbol: "palette"
                    label: AppStrings.subtitleColor
                    onClicked: sheet.model.nextColor()
                    Rectangle {
                        objectName: "colorSwatch"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        radius: 10
                        color: sheet.model.color
                    }
                    Item { width: 12; height: 1 }
                }
                TrackSheetRow {
                    objectName: "positionRow"
                    width: content.width
                    symbol: "vertical_align_bottom"
                    label: AppStrings.subtitlePosition
                    onClicked: sheet.model.nextPosition()
                    StyleButton {
                        text: sheet.model.positionText
                        onClicked: sheet.model.nextPosition()
                    }
                }
                SwitchRow {
                    objectName: "backgroundRow"
                    symbol: "rectangle"
                    label: AppStrings.subtitleBackground
                    on: sheet.model.background
                    onSwitched: (value) => sheet.model.setBackground(value)
                }
                SwitchRow {
                    objectName: "outlineRow"
                    symbol: "border_style"
                    label: AppStrings.subtitleOutline
                    on: sheet.model.outline
                    onSwitched: (value) => sheet.model.setOutline(value)
                }
                SwitchRow {
                    objectName: "boldRow"
                    symbol: "format_bold"
                    label: AppStrings.subtitleBold
                    on: sheet.model.bold
                    onSwitched: (value) => sheet.model.setBold(value)
                }
            }
        }
    }
}
