pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The PIN dialog's content: the title, one focused field that hides what is typed behind "•",
// hints the number keyboard (letters stay typeable: the routine checks the PIN), takes at most 8
// characters and shows "4-8 digit PIN"; "Forgot PIN?" (when `canRecover`), "Cancel" and "OK".
// Enter is "OK". Answers the field's text, null for "Cancel", or { forgot: true } for "Forgot
// PIN?".
GlassDialogFrame {
    id: dialog

    property bool canRecover: false

    TextField {
        id: field
        objectName: "pinField"
        width: parent.width
        echoMode: TextInput.Password
        passwordCharacter: "•"
        maximumLength: 8
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        placeholderText: AppStrings.pinHint
        Component.onCompleted: field.forceActiveFocus()
        onAccepted: dialog.done(field.text)
    }

    Row {
        anchors.right: parent.right
        spacing: 8
        GlassDialogButton {
            objectName: "pinForgot"
            visible: dialog.canRecover
            label: AppStrings.forgotPinAction
            onClicked: dialog.done({ forgot: true })
        }
        GlassDialogButton {
            objectName: "pinCancel"
            label: AppStrings.cancelAction
            onClicked: dialog.done(null)
        }
        GlassDialogButton {
            objectName: "pinOk"
            label: AppStrings.okAction
            filled: true
            onClicked: dialog.done(field.text)
        }
    }
}
