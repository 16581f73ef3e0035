pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The "Change password" dialog's content: the current password (focused; Enter moves on) and
// the new one with its note, both masked behind "•" with an eye button that shows them;
// "Cancel" and "Change password". Answers { current, next } as typed, or null for "Cancel".
GlassDialogFrame {
    id: dialog

    property bool shown: false

    title: AppStrings.changePasswordAction

    component PasswordField: TextField {
        width: parent ? parent.width : 0
        echoMode: dialog.shown ? TextInput.Normal : TextInput.Password
        passwordCharacter: "•"
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        rightPadding: 48
    }

    PasswordField {
        id: current
        objectName: "currentPassword"
        placeholderText: AppStrings.currentPasswordLabel
        Component.onCompleted: current.forceActiveFocus()
        onAccepted: next.forceActiveFocus()
    }

    PasswordField {
        id: next
        objectName: "newPassword"
        placeholderText: AppStrings.newPasswordLabel
        onAccepted: dialog.done({ current: current.text, next: next.text })

        ToolButton {
            objectName: "showPasswords"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.NoFocus
            contentItem: AppIcon {
                name: dialog.shown ? "visibility_off" : "visibility"
                color: AppTheme.onSurfaceVariant
            }
            ToolTip.visible: hovered
            ToolTip.text: dialog.shown ? AppStrings.hidePasswordTooltip : AppStrings.showPasswordTooltip
            onClicked: dialog.shown = !dialog.shown
        }
    }

    Text {
        width: parent.width
        text: AppStrings.passwordRuleNote
        color: AppTheme.onSurfaceVariant
        font.pixelSize: 12
    }

    Row {
        anchors.right: parent.right
        spacing: 8
        GlassDialogButton {
            objectName: "changePasswordCancel"
            label: AppStrings.cancelAction
            onClicked: dialog.done(null)
        }
        GlassDialogButton {
            objectName: "changePasswordOk"
            label: AppStrings.changePasswordAction
            filled: true
            onClicked: dialog.done({ current: current.text, next: next.text })
        }
    }
}
