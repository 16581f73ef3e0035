// Not "ComponentBehavior: Bound": the header it hands its song list is made in the list's
// context, which bound components refuse.
import QtQuick
import QtQuick.Controls
import Vexalune

// One album, artist, genre or folder: its songs (an album under its header, an artist's headed
// by album), or "No music found on this device" when the group is gone.
Item {
    id: page

    property var result
    property string kind: "album"
    property string groupId
    property string title

    function maybePop(): bool {
        return !screenState.handleBack();
    }

    MusicGroupScreenState {
        id: screenState
        kind: page.kind
        groupId: page.groupId
        title: page.title
        onCloseRequested: Navigator.pop()
    }

    MusicScreenFrame {
        anchors.fill: parent
        screenState: screenState
        active: page.StackView.status === StackView.Active
        // An album's header shows its name.
        title: page.kind === "album" ? "" : page.title
        actions: ToolButton {
            objectName: "editAlbumTags"
            visible: screenState.canEditAlbum
            contentItem: AppIcon { name: "edit"; color: AppTheme.onSurface }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.editAlbumTags
            onClicked: screenState.editAlbum()
        }

        MusicSongPage {
            anchors.fill: parent
            songs: screenState.songs
            selecting: screenState.selection.active
            sectioned: page.kind === "artist"
            emptyIcon: "music_off"
            emptyTitle: AppStrings.noMusicFound
            extraHeader: page.kind === "album" ? albumHeader : null
        }
    }

    Component {
        id: albumHeader
        Item {
            objectName: "albumHeader"
            height: 168
            SongCover {
                id: cover
                x: 16
                y: 16
                width: 136
                height: 136
                songId: screenState.coverId
                artSize: 400
                radius: 12
                placeholder: "album"
            }
            Column {
                anchors.left: cover.right
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: cover.verticalCenter
                spacing: 4
                Text {
                    width: parent.width
                    text: screenState.name
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    color: AppTheme.onSurface
                    font.pixelSize: 22
                    font.weight: Font.Medium
                }
                Text {
                    width: parent.width
                    visible: screenState.subtitle !== ""
                    text: screenState.subtitle
                    elide: Text.ElideRight
                    color: AppTheme.onSurfaceVariant
                    font.pixelSize: 15
                }
                Text {
                    objectName: "albumDetails"
                    width: parent.width
                    text: screenState.details
                    elide: Text.ElideRight
                    color: AppTheme.onSurfaceVariant
                    font.pixelSize: 12
                }
            }
        }
    }
}
