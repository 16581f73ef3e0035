pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexalune

// The account page, opened from the Me section's card in log-in or sign-up mode: the e-mail and
// the password (masked, with an eye button that shows it; the note "At least 6 characters" when
// signing up), the error line, the main button ("Log in" or "Sign up", a progress circle while a
// request runs), "Forgot password?" when logging in, and the switch to the other mode. While a
// request runs everything but the eye is disabled. The page closes itself once signed in; back
// button and Escape close it too.
Rectangle {
    id: page

    property bool signUp: false
    property var result
    readonly property AccountScreenState screenState: screen

    color: AppTheme.background

    AccountScreenState {
        id: screen
        signUp: page.signUp
        // Only while this page is the top one (it may be on its way in still).
        onDone: if (page.StackView.status === StackView.Active
                    || page.StackView.status === StackView.Activating) Navigator.pop()
    }

    function submit() { screen.submit(email.text, password.text); }

    ToolButton {
        id: back
        objectName: "accountBack"
        x: 8
        y: 8
        contentItem: AppIcon { name: "arrow_back"; color: AppTheme.onSurface }
        ToolTip.visible: hovered
        ToolTip.text: AppStrings.back
        onClicked: Navigator.pop()
    }

    Text {
        objectName: "accountScreenTitle"
        anchors.left: back.right
        anchors.leftMargin: 12
        anchors.verticalCenter: back.verticalCenter
        text: screen.signUp ? AppStrings.signUpAction : AppStrings.logInAction
        color: AppTheme.onSurface
        font.pixelSize: 22
    }

    Flickable {
        id: flick
        anchors.top: back.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: form.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: form
            width: Math.min(420, flick.width - 48)
            x: (flick.width - width) / 2
            y: 24
            spacing: 12

            TextField {
                id: email
                objectName: "accountEmail"
                Layout.fillWidth: true
                enabled: !screen.busy
                placeholderText: AppStrings.emailLabel
                leftPadding: 44
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                                  | Qt.ImhNoPredictiveText
                Component.onCompleted: email.forceActiveFocus()
                onAccepted: password.forceActiveFocus()
                AppIcon {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "mail_outline"
                    size: 20
                    color: AppTheme.onSurfaceVariant
                }
            }

            // The field and its eye side by side in one box: the eye is no child of the field, so
            // it keeps working while the field is disabled.
            Item {
                Layout.fillWidth: true
                implicitHeight: password.implicitHeight

                TextField {
                    id: password
                    objectName: "accountPassword"
                    width: parent.width
                    enabled: !screen.busy
                    placeholderText: AppStrings.passwordLabel
                    echoMode: screen.showPassword ? TextInput.Normal : TextInput.Password
                    passwordCharacter: "•"
                    leftPadding: 44
                    rightPadding: 48
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                                      | Qt.ImhNoAutoUppercase
                    onAccepted: page.submit()
                    AppIcon {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: "lock_outline"
                        size: 20
                        color: AppTheme.onSurfaceVariant
                    }
                }

                ToolButton {
                    objectName: "accountShowPassword"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.NoFocus
                    contentItem: AppIcon {
                        name: screen.showPassword ? "visibility_off" : "visibility"
                        color: AppTheme.onSurfaceVariant
                    }
                    ToolTip.visible: hovered
                    ToolTip.text: screen.showPassword ? AppStrings.hidePasswordTooltip
                                                      : AppStrings.showPasswordTooltip
                    onClicked: screen.togglePassword()
                }
            }

            Text {
                objectName: "accountPasswordNote"
                visible: screen.signUp
                text: AppStrings.passwordRuleNote
                color: AppTheme.onSurfaceVariant
                font.pixelSize: 12
            }

            Text {
                objectName: "accountError"
                Layout.fillWidth: true
                visible: screen.error !== ""
                text: screen.error
                color: AppTheme.error
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }

            Button {
                objectName: "accountSubmit"
                Layout.fillWidth: true
                highlighted: true
                enabled: !screen.busy
                text: screen.busy ? "" : (screen.signUp ? AppStrings.signUpAction
                                                        : AppStrings.logInAction)
                onClicked: page.submit()
                BusyIndicator {
                    objectName: "accountBusy"
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    visible: screen.busy
                    running: visible
                }
            }

            Button {
                objectName: "accountForgotPassword"
                Layout.alignment: Qt.AlignHCenter
                visible: !screen.signUp
                enabled: !screen.busy
                flat: true
                text: AppStrings.forgotPasswordAction
                onClicked: screen.resetPassword(email.text)
            }

            Button {
                objectName: "accountSwitchMode"
                Layout.alignment: Qt.AlignHCenter
                enabled: !screen.busy
                flat: true
                text: screen.signUp ? AppStrings.switchToLogIn : AppStrings.switchToSignUp
                onClicked: screen.switchMode()
            }
        }
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: page.StackView.status === StackView.Active
        onActivated: Navigator.pop()
    }
}
