pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// A page of songs: the song list, or its empty-state view when it has none.
Item {
    id: page

    required property SongListModel songs
    property bool selecting: false
    property bool sectioned: false
    property bool refreshable: false
    property real bottomInset: 0
    property Component extraHeader: null
    property real extraHeaderRoom: 0
    // As SongList's: false keeps the room of the header and the play bar until they are made.
    property bool decorated: true
    property string emptyIcon
    property string emptyTitle
    property string emptyMessage
    property string emptyActionLabel
    property var emptyAction: null

    readonly property ListView view: songList.view

    signal refreshRequested()

    // Made while the list is empty (a repeater of none or one: Qt 6.4's Loader refuses to make a
    // bound component).
    Repeater {
        model: page.songs.count === 0 ? 1 : 0
        EmptyState {
            anchors.fill: parent
            anchors.bottomMargin: page.bottomInset
            icon: page.emptyIcon
            title: page.emptyTitle
            message: page.emptyMessage
            actionLabel: page.emptyActionLabel
            action: page.emptyAction
            onDragEnded: if (page.refreshable && verticalOvershoot < -64) page.refreshRequested()
        }
    }

    SongList {
        id: songList
        anchors.fill: parent
        visible: page.songs.count > 0
        songs: page.songs
        selecting: page.selecting
        sectioned: page.sectioned
        refreshable: page.refreshable
        extraHeader: page.extraHeader
        extraHeaderRoom: page.extraHeaderRoom
        decorated: page.decorated
        bottomInset: page.bottomInset
        onRefreshRequested: page.refreshRequested()
    }
}
