pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// "Edit album tags": the album, album artist, genre, year and cover of the album's MP3 songs,
// with a progress bar while they are saved; closes with true once at least one was saved.
Item {
    id: page

    property var result
    property var songIds: []

    AlbumTagEditorScreenState {
        id: editor
        songIds: page.songIds
        onCloseRequested: {
            page.result = true;
            Navigator.pop();
        }
    }

    TagEditorFrame {
        anchors.fill: parent
        editor: editor
        title: AppStrings.editAlbumTags
        progressShown: editor.saving
        progress: editor.progress
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: page.StackView.status === StackView.Active
        onActivated: Navigator.pop()
    }
}
