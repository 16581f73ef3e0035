pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The content of a progress note: a spinner and the text ("Moving..."), closed by its handle;
// below them the share done while one is known, and "Cancel" when the work can be stopped. The
// handle may go before the note has finished closing.
GlassDialogFrame {
    id: dialog

    required property string text
    required property DialogHandle handle

    Column {
        spacing: 16
        Row {
            spacing: 16
            BusyIndicator {
                running: true
                width: 36
                height: 36
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.text
                color: AppTheme.onSurface
                font.pixelSize: 16
            }
        }
        ProgressBar {
            objectName: "progressBar"
            visible: dialog.handle !== null && dialog.handle.fraction >= 0
            width: 260
            value: dialog.handle !== null ? Math.max(0, dialog.handle.fraction) : 0
        }
        Button {
            objectName: "progressCancel"
            visible: dialog.handle !== null && dialog.handle.cancellable
            anchors.right: parent.right
            text: AppStrings.cancelAction
            flat: true
            onClicked: if (dialog.handle !== null) dialog.handle.cancel()
        }
    }

    Connections {
        target: dialog.handle
        function onCloseRequested() { dialog.done(null) }
    }
}
