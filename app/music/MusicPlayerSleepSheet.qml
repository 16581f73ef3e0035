pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// The music player's sleep sheet, built once when it opens: "Sleep timer" with the minutes left
// while the timer counts; "Off"; 15 to 90 minutes; "Other…", which closes the sheet so the screen
// asks for the minutes; "When this song ends". A choice sets the controller's timer and closes.
Item {
    id: sheet
    objectName: "musicSleepSheet"

    required property MusicPlayerScreenState screen

    signal done(var value)

    // The screen's state may go before the sheet does (music stopping closes both).
    readonly property color accent: screen ? screen.theme.primary : "transparent"

    // Read once (calls, not bindings): the sheet does not follow the timer while it shows.
    readonly property string remaining: sheet.screen.sleepRemainingText()
    readonly property bool timerOff: sheet.screen.sleepTimerOff()
    readonly property bool atEnd: sheet.screen.sleepTimerAtEnd()

    implicitHeight: column.implicitHeight + 24

    Connections {
        target: sheet.screen
        function onSheetsClosing() { sheet.done(undefined) }
    }

    Column {
        id: column
        y: 12
        width: parent.width

        Row {
            x: 20
            width: parent.width - 40
            height: 48
            Text {
                width: parent.width - trailing.width
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: AppStrings.sleepTimer
                color: "white"
                font.pixelSize: 18
                font.weight: Font.Bold
            }
            Text {
                id: trailing
                objectName: "sleepRemaining"
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: sheet.remaining
                color: sheet.accent
            }
        }
        PlayerSheetRow {
            objectName: "sleepOff"
            text: AppStrings.sleepOff
            accent: sheet.accent
            trailingIcon: sheet.timerOff ? "check" : ""
            onClicked: {
                sheet.screen.chooseSleepOff();
                sheet.done(null);
            }
        }
        Repeater {
            model: [15, 30, 45, 60, 90]
            delegate: PlayerSheetRow {
                required property int modelData
                objectName: "sleep" + modelData
                text: AppStrings.sleepMinutes(modelData)
                onClicked: {
                    sheet.screen.chooseSleep(modelData);
                    sheet.done(null);
                }
            }
        }
        PlayerSheetRow {
            objectName: "sleepOther"
            text: AppStrings.sleepOther
            onClicked: sheet.done("other")
        }
        PlayerSheetRow {
            objectName: "sleepAtEnd"
            text: AppStrings.sleepAtSongEnd
            accent: sheet.accent
            trailingIcon: sheet.atEnd ? "check" : ""
            onClicked: {
                sheet.screen.chooseSleepAtEnd();
                sheet.done(null);
            }
        }
    }
}
