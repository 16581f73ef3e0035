pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The Playlists tab: the video playlists under the search, each with the picture of its first
// library video and the number of its videos still in the library; "No playlists yet" (or "No
// results") when there is none. A tap opens a playlist; its menu renames or deletes it.
Item {
    id: tab

    required property LibraryScreenState home
    property real topInset: 0
    property real bottomInset: 0

    readonly property PlaylistsTabState tabState: home.playlistsTab

    EmptyState {
        anchors.fill: parent
        anchors.topMargin: tab.topInset
        anchors.bottomMargin: tab.bottomInset
        visible: tab.tabState.rows.count === 0
        icon: tab.home.hasQuery ? "search_off" : "playlist_play"
        title: tab.home.hasQuery ? AppStrings.noResults : AppStrings.noPlaylistsYet
    }

    ListView {
        id: list
        objectName: "playlistList"
        anchors.fill: parent
        visible: tab.tabState.rows.count > 0
        model: tab.tabState.rows
        reuseItems: true
        topMargin: tab.topInset + 6
        // Free space under the last row, clear of the floating button.
        bottomMargin: 88 + tab.bottomInset
        delegate: LibraryRow {
            id: row
            required property int index
            required property string playlistId
            required property string name
            required property string countText
            required property string pictureKey
            objectName: "playlistRow:" + row.name
            width: ListView.view.width
            title: row.name
            subtitle: row.countText
            thumbnailKey: row.pictureKey
            icon: "playlist_play"
            entries: [AppStrings.renameAction, AppStrings.deletePlaylistAction]
            onTapped: tab.tabState.open(row.index)
            onEntryChosen: (entry) => entry === 0 ? tab.tabState.rename(row.index)
                                                  : tab.tabState.remove(row.index)
        }
        ScrollBar.vertical: ScrollBar { }
    }
}
