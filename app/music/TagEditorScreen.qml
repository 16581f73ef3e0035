pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// "Edit tags" of one MP3 song: its cover and seven fields; closes with true once saved.
Item {
    id: page

    property var result
    property string songId

    TagEditorScreenState {
        id: editor
        songId: page.songId
        onCloseRequested: {
            page.result = true;
            Navigator.pop();
        }
    }

    TagEditorFrame {
        anchors.fill: parent
        editor: editor
        title: AppStrings.editTags
        message: editor.readable ? "" : AppStrings.tagsNotEditable
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: page.StackView.status === StackView.Active
        onActivated: Navigator.pop()
    }
}
