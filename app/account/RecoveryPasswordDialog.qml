pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The dialog behind "Forgot PIN?": one focused field for the signed-in account's password, masked
// behind "•", with "Your account password works in its place" under it; "Cancel" and "OK". Enter
// is "OK". Answers the password as typed, or null for "Cancel".
GlassDialogFrame {
    id: dialog

    title: AppStrings.forgotPinAction

    TextField {
        id: field
        objectName: "recoveryPassword"
        width: parent.width
        echoMode: TextInput.Password
        passwordCharacter: "•"
        placeholderText: AppStrings.passwordLabel
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        Component.onCompleted: field.forceActiveFocus()
        onAccepted: dialog.done(field.text)
    }

    Text {
        width: parent.width
        text: AppStrings.pinRecoveryHelp
        color: AppTheme.onSurfaceVariant
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }

    Row {
        anchors.right: parent.right
        spacing: 8
        GlassDialogButton {
            objectName: "recoveryCancel"
            label: AppStrings.cancelAction
            onClicked: dialog.done(null)
        }
        GlassDialogButton {
            objectName: "recoveryOk"
            label: AppStrings.okAction
            filled: true
            onClicked: dialog.done(field.text)
        }
    }
}
