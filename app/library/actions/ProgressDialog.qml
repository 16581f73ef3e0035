pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The content of a progress note: a spinner and the text ("Moving..."), closed by its handle.
GlassDialogFrame {
    id: dialog

    required property string text
    required property DialogHandle handle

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

    Connections {
        target: dialog.handle
        function onCloseRequested() { dialog.done(null) }
    }
}
