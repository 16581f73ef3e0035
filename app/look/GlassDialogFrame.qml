pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// The usual content of a glass dialog: a card in the glass sheet colour with corner radius 28
// and a hairline, holding a title, a message, any further content, and a row of buttons. Each
// entry of `actions` is { label, value, filled, danger }; a button answers the dialog with its
// value. Where the page behind is not blurred the card takes the denser flat fill, so that what
// lies behind never shows through its text. `minimumWidth` raises the card's least width.
Item {
    id: frame

    property string title
    property string message
    property var actions: []
    default property alias extra: extraColumn.data

    property real minimumWidth: 280

    signal done(var value)

    implicitWidth: Math.max(minimumWidth, Math.min(560, column.implicitWidth + 48))
    implicitHeight: column.implicitHeight + 48

    Rectangle {
        anchors.fill: parent
        radius: 28
        color: GlassEffects.blur ? GlassTheme.sheet : GlassTheme.flatSheet
        border.width: 1
        border.color: GlassTheme.border
    }

    Column {
        id: column
        x: 24
        y: 24
        width: frame.width - 48
        spacing: 16

        Text {
            width: parent.width
            visible: frame.title !== ""
            text: frame.title
            color: AppTheme.onSurface
            font.pixelSize: 22
            wrapMode: Text.Wrap
        }

        Text {
            width: parent.width
            visible: frame.message !== ""
            text: frame.message
            color: AppTheme.onSurfaceVariant
            font.pixelSize: 14
            lineHeight: 1.15
            wrapMode: Text.Wrap
        }

        Column {
            id: extraColumn
            width: parent.width
            spacing: 8
        }

        Row {
            anchors.right: parent.right
            spacing: 8
            Repeater {
                model: frame.actions
                delegate: GlassDialogButton {
                    required property var modelData
                    required property int index
                    objectName: "dialogAction" + index
                    label: modelData.label
                    filled: modelData.filled === true
                    danger: modelData.danger === true
                    onClicked: frame.done(modelData.value)
                }
            }
        }
    }
}
