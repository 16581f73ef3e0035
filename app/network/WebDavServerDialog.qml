pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The content of the "Add WebDAV server" dialog: address, user name and the hidden password;
// "Connect" probes the folder and answers {name, url, user, pass} once it has answered, else
// shows why under the address and keeps the fields. Answers null for "Cancel".
GlassDialogFrame {
    id: dialog

    title: AppStrings.addWebDavServer
    minimumWidth: 440

    WebDavServerDialogState {
        id: probe
        onConnected: (server) => dialog.done(server)
    }

    function connect() {
        probe.connectTo(address.text, user.text, password.text);
    }

    TextField {
        id: address
        objectName: "webDavAddress"
        width: parent.width
        enabled: !probe.busy
        placeholderText: AppStrings.webDavAddressLabel + " — " + AppStrings.webDavAddressHint
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        selectByMouse: true
        onAccepted: user.forceActiveFocus()
        Component.onCompleted: forceActiveFocus()
    }

    Text {
        objectName: "webDavError"
        width: parent.width
        visible: text !== ""
        text: probe.errorText
        color: AppTheme.error
        font.pixelSize: 12
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }

    TextField {
        id: user
        objectName: "webDavUser"
        width: parent.width
        enabled: !probe.busy
        placeholderText: AppStrings.webDavUserLabel
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        selectByMouse: true
        onAccepted: password.forceActiveFocus()
    }

    TextField {
        id: password
        objectName: "webDavPassword"
        width: parent.width
        enabled: !probe.busy
        placeholderText: AppStrings.webDavPasswordLabel
        echoMode: TextInput.Password
        passwordCharacter: "•"
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhSensitiveData | Qt.ImhHiddenText
        onAccepted: dialog.connect()
    }

    Row {
        anchors.right: parent.right
        spacing: 8
        GlassDialogButton {
            objectName: "webDavCancel"
            enabled: !probe.busy
            label: AppStrings.cancelAction
            onClicked: dialog.done(null)
        }
        GlassDialogButton {
            objectName: "webDavConnect"
            enabled: !probe.busy
            label: probe.busy ? "…" : AppStrings.connectAction
            filled: true
            onClicked: dialog.connect()
        }
    }
}
