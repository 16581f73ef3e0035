pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The music player's equaliser sheet: "Equalizer", the preset chips and "Custom", the five bands
// over the sheet's working gains while the custom equaliser is on, and the failure text while the
// player refuses the filter. A preset chip puts that preset in force; "Custom" and the end of a
// band's change (a release, Reset) put the working gains in force. It stays open.
Item {
    id: sheet
    objectName: "musicEqSheet"

    required property MusicPlayerScreenState screen
    required property EqGains gains

    signal done(var value)

    // The screen's state may go before the sheet does (music stopping closes both).
    readonly property color accent: screen ? screen.theme.primary : "transparent"
    readonly property var chips: [AppStrings.eqNormal, AppStrings.eqBass, AppStrings.eqTreble,
                                  AppStrings.eqVocal, AppStrings.eqNight]

    implicitHeight: column.implicitHeight + 40

    Connections {
        target: sheet.screen
        function onSheetsClosing() { sheet.done(undefined) }
    }

    component Chip: Rectangle {
        id: chip
        property string label
        property bool selected: false
        signal tapped()
        implicitWidth: chipText.implicitWidth + 32
        implicitHeight: 36
        radius: 10
        color: selected ? Qt.rgba(sheet.accent.r, sheet.accent.g, sheet.accent.b, 0.24) : "transparent"
        border.width: 1
        border.color: selected ? sheet.accent : Qt.rgba(1, 1, 1, 0.3)
        Text {
            id: chipText
            anchors.centerIn: parent
            text: chip.label
            color: chip.selected ? sheet.accent : "white"
            font.pixelSize: 14
        }
        TapHandler { onTapped: chip.tapped() }
    }

    Column {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 12

        Text {
            text: AppStrings.equalizer
            color: "white"
            font.pixelSize: 18
            font.weight: Font.Bold
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: sheet.chips
                delegate: Chip {
                    required property int index
                    required property string modelData
                    objectName: "eqChip" + index
                    label: modelData
                    selected: NowPlaying.eqPreset === index && !NowPlaying.customEq
                    onTapped: sheet.screen.chooseEqPreset(index)
                }
            }
            Chip {
                objectName: "eqCustom"
                label: AppStrings.eqCustom
                selected: NowPlaying.customEq
                onTapped: sheet.screen.applyCustomEq(sheet.gains)
            }
        }
        EqBands {
            objectName: "eqBands"
            width: parent.width
            visible: NowPlaying.customEq
            gains: sheet.gains
            onFinished: sheet.screen.applyCustomEq(sheet.gains)
        }
        Text {
            objectName: "eqFailed"
            width: parent.width
            visible: NowPlaying.eqFailed
            text: AppStrings.equalizerUnavailable
            color: AppTheme.darkScheme.error
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }
}
