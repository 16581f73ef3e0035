pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// The sleep sheet: off, a countdown of 15 to 90 minutes, or the end of this video. A choice sets
// the screen's SleepTimer and closes the sheet.
Item {
    id: sheet
    objectName: "sleepSheet"

    required property PlayerScreenState screen
    required property SleepTimer sleep

    signal done(var value)

    implicitHeight: column.implicitHeight + 24

    Connections {
        target: sheet.screen
        function onSheetsClosing() { sheet.done(undefined) }
    }

    Column {
        id: column
        y: 12
        width: parent.width

        PlayerSheetRow {
            objectName: "sleepOff"
            text: AppStrings.sleepOff
            trailingIcon: sheet.sleep.off ? "check" : ""
            onClicked: {
                sheet.sleep.chooseOff();
                sheet.done(null);
            }
        }
        Repeater {
            model: [15, 30, 45, 60, 90]
            delegate: PlayerSheetRow {
                required property int modelData
                objectName: "sleep" + modelData
                text: sheet.sleep.minutesLabel(modelData)
                onClicked: {
                    sheet.sleep.chooseMinutes(modelData);
                    sheet.done(null);
                }
            }
        }
        PlayerSheetRow {
            objectName: "sleepAtEnd"
            text: AppStrings.sleepAtEnd
            trailingIcon: sheet.sleep.atEnd ? "check" : ""
            onClicked: {
                sheet.sleep.chooseAtEnd();
                sheet.done(null);
            }
        }
    }
}
