pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The content of the "Open stream URL" dialog: the address field with its paste button and
// error line, and a folded section of request headers (User-Agent, Referer). "Play" and Enter
// hand the fields to the state; answers {url, headers}, or null for "Cancel".
GlassDialogFrame {
    id: dialog

    title: AppStrings.openStreamUrl
    minimumWidth: 440

    StreamUrlDialogState { id: urlState }

    function submit() {
        const answer = urlState.submit(urlField.text, userAgentField.text, refererField.text);
        if (answer.url !== undefined)
            dialog.done(answer);
    }

    Item {
        width: parent.width
        height: urlField.height
        TextField {
            id: urlField
            objectName: "streamUrlField"
            anchors.left: parent.left
            anchors.right: pasteButton.left
            anchors.rightMargin: 4
            placeholderText: AppStrings.streamUrlHint
            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText
                              | Qt.ImhNoAutoUppercase
            selectByMouse: true
            onAccepted: dialog.submit()
            Component.onCompleted: forceActiveFocus()
        }
        ToolButton {
            id: pasteButton
            objectName: "streamUrlPaste"
            anchors.right: parent.right
            anchors.verticalCenter: urlField.verticalCenter
            contentItem: AppIcon { name: "content_paste"; color: AppTheme.onSurfaceVariant }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.pasteTooltip
            onClicked: {
                const text = urlState.paste();
                if (text !== "")
                    urlField.text = text;
            }
        }
    }

    Text {
        objectName: "streamUrlError"
        width: parent.width
        visible: text !== ""
        text: urlState.errorText
        color: AppTheme.error
        font.pixelSize: 12
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    ItemDelegate {
        id: advanced
        objectName: "streamUrlAdvanced"
        property bool open: false
        width: parent.width
        text: AppStrings.advancedHeaders
        onClicked: open = !open
        indicator: AppIcon {
            x: advanced.width - width - 8
            anchors.verticalCenter: parent.verticalCenter
            name: advanced.open ? "expand_less" : "expand_more"
            color: AppTheme.onSurfaceVariant
        }
    }

    TextField {
        id: userAgentField
        objectName: "streamUserAgent"
        visible: advanced.open
        width: parent.width
        placeholderText: AppStrings.userAgentLabel
        inputMethodHints: Qt.ImhNoPredictiveText
        selectByMouse: true
    }

    TextField {
        id: refererField
        objectName: "streamReferer"
        visible: advanced.open
        width: parent.width
        placeholderText: AppStrings.refererLabel
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText
        selectByMouse: true
    }

    Row {
        anchors.right: parent.right
        spacing: 8
        GlassDialogButton {
            objectName: "streamUrlCancel"
            label: AppStrings.cancelAction
            onClicked: dialog.done(null)
        }
        GlassDialogButton {
            objectName: "streamUrlPlay"
            label: AppStrings.playAction
            filled: true
            onClicked: dialog.submit()
        }
    }
}
