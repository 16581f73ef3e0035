pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The OpenSubtitles key dialog's content: one focused field in clear with the stored key,
// without predictive text, the hint on where a key comes from, "Cancel" and "Save". Enter is
// "Save". Answers the field's text, or null for "Cancel".
GlassDialogFrame {
    id: dialog

    property string key

    title: AppStrings.subtitleKeyTitle

    TextField {
        id: field
        objectName: "subtitleKeyField"
        width: parent.width
        text: dialog.key
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhSensitiveData
        Component.onCompleted: field.forceActiveFocus()
        onAccepted: dialog.done(field.text)
    }

    Text {
        width: parent.width
        text: AppStrings.subtitleKeyHint
        color: AppTheme.onSurfaceVariant
        font.pixelSize: 13
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }

    Row {
        anchors.right: parent.right
        spacing: 8
        GlassDialogButton {
            objectName: "subtitleKeyCancel"
            label: AppStrings.cancelAction
            onClicked: dialog.done(null)
        }
        GlassDialogButton {
            objectName: "subtitleKeySave"
            label: AppStrings.saveAction
            filled: true
            onClicked: dialog.done(field.text)
        }
    }
}
