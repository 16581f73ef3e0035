pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The page of a tag editor: the app bar with the back button, the title and the save action (a
// small progress circle while saving, else "Save" when the editor may save), a progress circle
// while loading, and the body below the bar: the cover row, an optional progress bar and the
// editor's fields, one a line, Return moving to the next.
Rectangle {
    id: frame

    required property TagEditorState editor
    property string title
    // A progress bar under the cover row, filled to `progress` (the album's save).
    property bool progressShown: false
    property real progress: 0
    // Shown in place of the list once loading ended (the song editor's unreadable tag).
    property string message

    color: AppTheme.background

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        color: AppTheme.surface
        z: 1
        ToolButton {
            id: back
            objectName: "tagEditorBack"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { name: "arrow_back"; color: AppTheme.onSurface }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.back
            onClicked: Navigator.pop()
        }
        Label {
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.right: action.left
            anchors.verticalCenter: parent.verticalCenter
            text: frame.title
            elide: Text.ElideRight
            font.pixelSize: 22
            color: AppTheme.onSurface
        }
        Item {
            id: action
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: frame.editor.saving ? 24 : saveButton.implicitWidth
            height: 40
            BusyIndicator {
                objectName: "savingCircle"
                anchors.centerIn: parent
                width: 24
                height: 24
                visible: frame.editor.saving
                running: visible
            }
            Button {
                id: saveButton
                objectName: "saveTags"
                anchors.centerIn: parent
                visible: !frame.editor.saving && frame.editor.canSave
                flat: true
                text: AppStrings.saveAction
                onClicked: frame.editor.save()
            }
        }
    }

    BusyIndicator {
        objectName: "tagEditorLoading"
        anchors.centerIn: parent
        visible: frame.editor.loading
        running: visible
    }

    Label {
        objectName: "tagEditorMessage"
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 480)
        visible: !frame.editor.loading && frame.message !== ""
        text: frame.message
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: AppTheme.onSurfaceVariant
    }

    Flickable {
        objectName: "tagEditorList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !frame.editor.loading && frame.message === ""
        contentHeight: body.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: body
            x: 16
            y: 16
            width: parent.width - 32
            // Room for each field's label above it.
            spacing: 22

            TagCoverRow {
                width: parent.width
                source: frame.editor.coverUrl
                caption: frame.editor.caption
                buttonsEnabled: !frame.editor.saving
                removable: frame.editor.canRemoveCover
                onChangeRequested: frame.editor.changeCover()
                onRemoveRequested: frame.editor.removeCover()
            }
            ProgressBar {
                objectName: "tagSaveProgress"
                width: parent.width
                visible: frame.progressShown
                value: frame.progress
            }
            Repeater {
                model: frame.editor.labels
                delegate: TextField {
                    id: field
                    required property int index
                    required property string modelData
                    objectName: "tagField:" + field.modelData
                    width: body.width
                    placeholderText: field.modelData
                    text: frame.editor.texts[field.index] ?? ""
                    enabled: !frame.editor.saving
                    inputMethodHints: field.index === frame.editor.yearField
                                      ? Qt.ImhDigitsOnly : Qt.ImhNone
                    onTextEdited: frame.editor.setText(field.index, text)
                    Keys.onReturnPressed: field.nextItemInFocusChain(true).forceActiveFocus()
                    Keys.onEnterPressed: field.nextItemInFocusChain(true).forceActiveFocus()
                    Label {
                        anchors.bottom: parent.top
                        anchors.left: parent.left
                        visible: parent.text !== ""
                        text: field.modelData
                        font.pixelSize: 11
                        color: AppTheme.onSurfaceVariant
                    }
                }
            }
        }
    }
}
