pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The content of promptText's dialog: the title, one field (the initial text all selected, the
// keyboard focus in it) with its hint, an optional note, a counter against the maximum length
// and the error line of at most two lines; "Cancel" and the action button, which hands the text
// to the prompt. Answers the accepted text, or null for "Cancel".
GlassDialogFrame {
    id: dialog

    // Goes before the dialog's closing transition ends: every use allows for null.
    required property TextPrompt prompt

    title: prompt ? prompt.title : ""

    TextField {
        id: field
        objectName: "promptField"
        width: parent.width
        text: dialog.prompt ? dialog.prompt.initialText : ""
        placeholderText: dialog.prompt ? dialog.prompt.hint : ""
        maximumLength: dialog.prompt ? dialog.prompt.maxLength : 32767
        selectByMouse: true
        Component.onCompleted: {
            field.selectAll();
            field.forceActiveFocus();
        }
    }

    Item {
        width: parent.width
        height: Math.max(note.implicitHeight, counter.implicitHeight)

        Text {
            id: note
            anchors.left: parent.left
            anchors.right: counter.left
            anchors.rightMargin: 8
            visible: text !== ""
            text: dialog.prompt ? dialog.prompt.note : ""
            color: AppTheme.onSurfaceVariant
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }

        Text {
            id: counter
            anchors.right: parent.right
            text: field.length + "/" + field.maximumLength
            color: AppTheme.onSurfaceVariant
            font.pixelSize: 12
        }
    }

    Text {
        objectName: "promptError"
        width: parent.width
        visible: text !== ""
        text: dialog.prompt ? dialog.prompt.errorText : ""
        color: AppTheme.error
        font.pixelSize: 12
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    Row {
        anchors.right: parent.right
        spacing: 8
        GlassDialogButton {
            objectName: "promptCancel"
            label: AppStrings.cancelAction
            onClicked: dialog.done(null)
        }
        GlassDialogButton {
            objectName: "promptAction"
            label: dialog.prompt ? dialog.prompt.actionLabel : ""
            filled: true
            onClicked: if (dialog.prompt) dialog.prompt.submit(field.text)
        }
    }

    Connections {
        target: dialog.prompt
        function onAccepted(text) { dialog.done(text) }
    }
}
