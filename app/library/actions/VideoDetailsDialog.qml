pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The details of one video: "Details" over the rows (the label small and muted, the value as
// text that can be selected and copied), scrolling when taller than the dialog, and "OK". At
// least 420 wide, so that a location wraps at a few of its "/" rather than at every one; it
// breaks only after a "/", never inside a folder's name.
GlassDialogFrame {
    id: dialog

    // [{ label, value }]
    property var rows: []

    minimumWidth: 420

    title: AppStrings.detailsAction
    actions: [{ label: AppStrings.okAction, value: true, filled: false, danger: false }]

    Flickable {
        width: parent ? parent.width : 0
        height: Math.min(rowsColumn.implicitHeight, 420)
        contentHeight: rowsColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: rowsColumn
            width: parent.width
            spacing: 12

            Repeater {
                model: dialog.rows
                delegate: Column {
                    id: row
                    required property var modelData
                    readonly property bool isPath: modelData.label === AppStrings.detailLocation
                    width: rowsColumn.width
                    spacing: 2
                    Text {
                        text: row.modelData.label
                        color: AppTheme.onSurfaceVariant
                        font.pixelSize: 12
                        font.weight: Font.Medium
                    }
                    TextEdit {
                        objectName: "detail:" + row.modelData.label
                        width: parent.width
                        text: row.isPath ? pathText.shown : row.modelData.value
                        readOnly: true
                        selectByMouse: true
                        // At word ends where it can, anywhere where one word fills the line.
                        wrapMode: TextEdit.Wrap
                        color: AppTheme.onSurface
                        selectionColor: AppTheme.primary
                        font.pixelSize: 15

                        PathText {
                            id: pathText
                            path: row.isPath ? row.modelData.value : ""
                        }
                    }
                }
            }
        }
    }
}
