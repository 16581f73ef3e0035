pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The artists, genres or folders of the library as rows; "No results" when there are none.
Item {
    id: page

    required property SongGroupListModel groups
    property string kind: "artist"
    property real bottomInset: 0

    signal refreshRequested()
    signal opened(int row)
    signal leaveOut(int row)

    EmptyState {
        anchors.fill: parent
        anchors.bottomMargin: page.bottomInset
        visible: page.groups.count === 0
        icon: "search_off"
        title: AppStrings.noResults
        onDragEnded: if (verticalOvershoot < -64) page.refreshRequested()
    }

    ListView {
        anchors.fill: parent
        visible: page.groups.count > 0
        objectName: "groupList:" + page.kind
        model: page.groups
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        reuseItems: true
        ScrollBar.vertical: ScrollBar { }
        bottomMargin: page.bottomInset
        onDragEnded: if (verticalOvershoot < -64) page.refreshRequested()
        delegate: MusicGroupRow {
            width: ListView.view.width
            kind: page.kind
            onTapped: page.opened(index)
            onLeaveOut: page.leaveOut(index)
        }
    }
}
