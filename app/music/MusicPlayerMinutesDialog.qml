pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The sleep timer's "Other…" dialog: one focused field of at most three digits with the suffix
// "minutes"; "Cancel" answers nothing, "OK" or Enter answers the field's text (the screen reads
// it as minutes and refuses less than 1).
GlassDialogFrame {
    id: dialog
    objectName: "musicMinutesDialog"

    required property MusicPlayerScreenState screen

    title: AppStrings.sleepTimer

    Connections {
        target: dialog.screen
        function onSheetsClosing() { dialog.done(undefined) }
    }

    Row {
        width: parent.width
        spacing: 8
        TextField {
            id: field
            objectName: "minutesField"
            width: parent.width - suffix.width - 8
            maximumLength: 3
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,3}/ }
            Component.onCompleted: field.forceActiveFocus()
            onAccepted: dialog.done(field.text)
        }
        Text {
            id: suffix
            anchors.verticalCenter: parent.verticalCenter
            text: AppStrings.minutesSuffix
            color: AppTheme.onSurfaceVariant
        }
    }

    Row {
        anchors.right: parent.right
        spacing: 8
        GlassDialogButton {
            objectName: "minutesCancel"
            label: AppStrings.cancelAction
            onClicked: dialog.done(undefined)
        }
        GlassDialogButton {
            objectName: "minutesOk"
            label: AppStrings.okAction
            filled: true
            onClicked: dialog.done(field.text)
        }
    }
}
