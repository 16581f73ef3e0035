pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The "Delete account" dialog's content. A password account confirms with its password (a
// focused field masked behind "•"); another is told that the Google account chooser follows.
// "Cancel" answers null; "Delete account" (red) answers the field's text, empty without a field.
GlassDialogFrame {
    id: dialog

    property bool withPassword: false

    title: AppStrings.deleteAccountAction
    message: dialog.withPassword ? AppStrings.deleteAccountWithPassword
                                 : AppStrings.deleteAccountWithGoogle

    TextField {
        id: field
        objectName: "deletePassword"
        visible: dialog.withPassword
        width: parent.width
        echoMode: TextInput.Password
        passwordCharacter: "•"
        placeholderText: AppStrings.passwordLabel
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        Component.onCompleted: if (dialog.withPassword) field.forceActiveFocus()
        onAccepted: dialog.done(field.text)
    }

    Row {
        anchors.right: parent.right
        spacing: 8
        GlassDialogButton {
            objectName: "deleteAccountCancel"
            label: AppStrings.cancelAction
            onClicked: dialog.done(null)
        }
        GlassDialogButton {
            objectName: "deleteAccountOk"
            label: AppStrings.deleteAccountAction
            filled: true
            danger: true
            onClicked: dialog.done(dialog.withPassword ? field.text : "")
        }
    }
}
