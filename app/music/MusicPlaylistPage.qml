pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Vexalune

// The music playlists: a row each with its collage, name, number of songs and its menu
// ("Rename", "Export as M3U", "Delete playlist"), and the button that makes a new one; "No
// playlists yet" with "New playlist" when there are none.
Item {
    id: page

    required property MusicTabState tabState
    property real bottomInset: 0

    EmptyState {
        anchors.fill: parent
        anchors.bottomMargin: page.bottomInset
        visible: page.tabState.playlists.count === 0
        icon: "queue_music"
        title: AppStrings.noPlaylistsYet
        actionLabel: AppStrings.newPlaylist
        action: function() { page.tabState.createPlaylist(); }
    }

    ListView {
        id: list
        objectName: "musicPlaylistList"
        anchors.fill: parent
        visible: page.tabState.playlists.count > 0
        model: page.tabState.playlists
        clip: true
        ScrollBar.vertical: ScrollBar { }
        // Room under the last row for the floating button.
        bottomMargin: page.bottomInset + 88

        delegate: Item {
            id: row
            required property int index
            required property string playlistId
            required property string name
            required property string countText
            required property var coverIds
            objectName: "musicPlaylist:" + index
            width: ListView.view.width
            height: 72

            MouseArea {
                anchors.fill: parent
                onClicked: page.tabState.openPlaylist(row.playlistId)
            }
            MusicCollage {
                id: collage
                x: 16
                width: 56
                height: 56
                anchors.verticalCenter: parent.verticalCenter
                coverIds: row.coverIds
                songCount: row.coverIds.length
            }
            Column {
                anchors.left: collage.right
                anchors.leftMargin: 16
                anchors.right: more.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: row.name
                    elide: Text.ElideRight
                    color: AppTheme.onSurface
                    font.pixelSize: 16
                }
                Text {
                    width: parent.width
                    text: row.countText
                    elide: Text.ElideRight
                    color: AppTheme.onSurfaceVariant
                    font.pixelSize: 13
                }
            }
            ToolButton {
                id: more
                objectName: "playlistMenu:" + row.index
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                contentItem: AppIcon { name: "more_vert"; color: AppTheme.onSurfaceVariant }
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.moreTooltip
                onClicked: menu.popup(more, 0, more.height)
                Menu {
                    id: menu
                    MenuItem {
                        objectName: "renamePlaylist"
                        text: AppStrings.renameAction
                        onTriggered: page.tabState.renamePlaylist(row.playlistId)
                    }
                    MenuItem {
                        objectName: "exportPlaylist"
                        text: AppStrings.exportAsM3u
                        onTriggered: {
                            exportDialog.playlistId = row.playlistId;
                            exportDialog.selectedFile = page.tabState.exportUrl(row.playlistId);
                            exportDialog.open();
                        }
                    }
                    MenuItem {
                        objectName: "deletePlaylist"
                        text: AppStrings.deletePlaylistAction
                        onTriggered: page.tabState.deletePlaylist(row.playlistId)
                    }
                }
            }
        }
    }

    // Where an export goes: the name the playlist suggests, in the documents folder.
    FileDialog {
        id: exportDialog
        objectName: "exportDialog"
        property string playlistId
        fileMode: FileDialog.SaveFile
        nameFilters: [AppStrings.m3uFileFilter]
        onAccepted: page.tabState.exportPlaylistTo(playlistId, selectedFile)
    }

    RoundButton {
        id: newButton
        objectName: "newMusicPlaylist"
        visible: page.tabState.ready
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.bottom: parent.bottom
        anchors.bottomMargin: page.bottomInset + 16
        width: 56
        height: 56
        highlighted: true
        contentItem: AppIcon { name: "playlist_add"; color: newButton.icon.color }
        ToolTip.visible: hovered
        ToolTip.text: AppStrings.newPlaylist
        onClicked: page.tabState.createPlaylist()
    }
}
