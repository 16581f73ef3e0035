// Not "ComponentBehavior: Bound": the header it hands its song list is made in the list's
// context, which bound components refuse.
import QtQuick
import Vexalune

// The results of a music search: the matching artists and albums (at most four each) under
// their headings, then the heading "Songs" and the matching songs; "No results" for none.
Item {
    id: results

    required property MusicTabState tabState
    property real bottomInset: 0

    readonly property bool none: tabState.results.count === 0
                                 && tabState.resultArtists.count === 0
                                 && tabState.resultAlbums.count === 0

    EmptyState {
        anchors.fill: parent
        anchors.bottomMargin: results.bottomInset
        visible: results.none
        icon: "search_off"
        title: AppStrings.noResults
    }

    SongList {
        objectName: "musicResults"
        anchors.fill: parent
        visible: !results.none
        songs: results.tabState.results
        selecting: results.tabState.selection.active
        bottomInset: results.bottomInset
        extraHeader: Column {
            width: parent ? parent.width : 0

            component Heading: Text {
                width: parent.width
                leftPadding: 16
                topPadding: 12
                bottomPadding: 4
                color: AppTheme.primary
                font.pixelSize: 14
                font.weight: Font.Medium
            }

            Heading {
                objectName: "artistsHeading"
                visible: results.tabState.resultArtists.count > 0
                text: AppStrings.musicTabArtists
            }
            Repeater {
                model: results.tabState.resultArtists
                delegate: MusicGroupRow {
                    width: parent.width
                    kind: "artist"
                    onTapped: results.tabState.openResultGroup("artist", index)
                }
            }
            Heading {
                objectName: "albumsHeading"
                visible: results.tabState.resultAlbums.count > 0
                text: AppStrings.musicTabAlbums
            }
            Repeater {
                model: results.tabState.resultAlbums
                delegate: MusicGroupRow {
                    width: parent.width
                    kind: "album"
                    onTapped: results.tabState.openResultGroup("album", index)
                }
            }
            Heading {
                objectName: "songsHeading"
                visible: results.tabState.results.count > 0
                text: AppStrings.musicTabSongs
            }
        }
    }
}
