pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// "Last added" or "Most played": the songs of the smart list, or its empty page.
Item {
    id: page

    property var result
    property string list: "lastAdded"

    // The navigator's back guard: a selection is cleared first.
    function maybePop(): bool {
        return !screenState.handleBack();
    }

    MusicSmartListState {
        id: screenState
        list: page.list
    }

    MusicScreenFrame {
        anchors.fill: parent
        screenState: screenState
        active: page.StackView.status === StackView.Active
        title: screenState.title

        MusicSongPage {
            anchors.fill: parent
            songs: screenState.songs
            selecting: screenState.selection.active
            emptyIcon: screenState.emptyIcon
            emptyTitle: screenState.emptyTitle
        }
    }
}
