pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The menu of one song of a list: "Play next", "Add to queue", "Add to playlist", the favourite
// mark, "Remove from playlist" (a playlist's list), "Share", "Song details", "Edit tags" (songs
// whose tags can be edited) and "Delete". The opener sets the row and its marks.
Menu {
    id: songMenu

    required property SongListModel songs
    property bool inPlaylist: false
    property int row: -1
    property bool favorite: false
    property bool editable: false

    signal removeRequested(int row)

    objectName: "songMenu"

    function openAt(item, row, favorite, editable) {
        songMenu.row = row;
        songMenu.favorite = favorite;
        songMenu.editable = editable;
        songMenu.popup(item, 0, item.height);
    }

    component Entry: MenuItem {
        property string name
        objectName: "songMenu:" + name
        height: visible ? implicitHeight : 0
        onTriggered: songMenu.songs.menuAction(songMenu.row, name)
    }

    Entry { name: "playNext"; text: AppStrings.playNextAction }
    Entry { name: "addToQueue"; text: AppStrings.addToQueueAction }
    Entry { name: "addToPlaylist"; text: AppStrings.addToPlaylistAction }
    Entry {
        name: "favorite"
        text: songMenu.favorite ? AppStrings.removeFromFavorites : AppStrings.addToFavorites
    }
    MenuItem {
        objectName: "songMenu:removeFromPlaylist"
        visible: songMenu.inPlaylist
        height: visible ? implicitHeight : 0
        text: AppStrings.removeFromPlaylist
        onTriggered: songMenu.removeRequested(songMenu.row)
    }
    Entry { name: "share"; text: AppStrings.shareTooltip }
    Entry { name: "details"; text: AppStrings.songDetails }
    Entry { name: "editTags"; text: AppStrings.editTags; visible: songMenu.editable }
    Entry { name: "delete"; text: AppStrings.deleteAction }
}
