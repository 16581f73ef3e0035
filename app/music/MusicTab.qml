// Not "ComponentBehavior: Bound": the header it hands its song list is made in the list's
// context, which bound components refuse.
import QtQuick
import QtQuick.Controls
import Vexalune

// The music section of the home screen: its own app bar (the title or the search field, search,
// sort and "More"; the selection bar while songs are selected), the eight tabs, and the pages:
// the songs with the shortcuts row, the album grid, the artist, genre and folder lists, the
// playlists, the favourite and the recent songs; the search results while a query shows. The
// home screen hands it the back key through handleBack().
Item {
    id: tab

    // Room kept free at the bottom for the mini player and the section bar.
    property real bottomInset: 0

    readonly property MusicTabState tabState: state

    function handleBack(): bool {
        return state.handleBack();
    }

    MusicTabState {
        id: state
    }

    readonly property var tabLabels: [AppStrings.musicTabSongs, AppStrings.musicTabAlbums,
        AppStrings.musicTabArtists, AppStrings.musicTabGenres, AppStrings.tabFolders,
        AppStrings.tabPlaylists, AppStrings.tabFavorites, AppStrings.recentTooltip]

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        color: AppTheme.surface
        z: 1

        Text {
            visible: !state.selection.active && !state.searching
            anchors.verticalCenter: parent.verticalCenter
            x: 24
            text: AppStrings.sectionMusic
            color: AppTheme.onSurface
            font.pixelSize: 22
            font.weight: Font.Medium
        }

        TextField {
            id: search
            objectName: "musicSearchField"
            visible: state.searching && !state.selection.active
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: actions.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: AppStrings.searchSongsHint
            background: null
            font.pixelSize: 18
            text: state.query
            onTextEdited: state.query = text
            onVisibleChanged: if (visible) forceActiveFocus()
        }

        Row {
            id: actions
            visible: state.ready && !state.selection.active
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            ToolButton {
                objectName: "musicSearchButton"
                contentItem: AppIcon {
                    name: state.searching ? "close" : "search"
                    color: AppTheme.onSurface
                }
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.searchTooltip
                onClicked: state.toggleSearch()
            }
            ToolButton {
                objectName: "musicSortButton"
                visible: !state.searching
                contentItem: AppIcon { name: "sort"; color: AppTheme.onSurface }
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.sortAction
                onClicked: state.pickSort()
            }
            ToolButton {
                id: more
                objectName: "musicMoreButton"
                visible: !state.searching
                contentItem: AppIcon { name: "more_vert"; color: AppTheme.onSurface }
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.moreTooltip
                onClicked: moreMenu.popup(more, 0, more.height)

                Menu {
                    id: moreMenu
                    objectName: "musicMoreMenu"
                    MenuItem {
                        text: AppStrings.refreshAction
                        onTriggered: state.refresh()
                    }
                    MenuItem {
                        objectName: "importPlaylist"
                        text: AppStrings.importPlaylistM3u
                        onTriggered: state.importPlaylist()
                    }
                    MenuItem {
                        objectName: "hideShort"
                        text: AppStrings.hideShortClips
                        checkable: true
                        checked: state.hideShort
                        onTriggered: state.toggleHideShort()
                    }
                    MenuItem {
                        objectName: "hideRecordings"
                        text: AppStrings.hideCallRecordings
                        checkable: true
                        checked: state.hideRecordings
                        onTriggered: state.toggleHideRecordings()
                    }
                    MenuItem {
                        objectName: "excludedFolders"
                        visible: state.excludedFolders.length > 0
                        height: visible ? implicitHeight : 0
                        text: AppStrings.hiddenMusicFolders(state.excludedFolders.length)
                        onTriggered: state.showExcludedFolders()
                    }
                    MenuItem {
                        objectName: "splitArtists"
                        text: AppStrings.splitArtistsOption
                        checkable: true
                        checked: state.splitArtists
                        onTriggered: state.toggleSplitArtists()
                    }
                    MenuItem {
                        text: AppStrings.replayGainOption
                        checkable: true
                        checked: state.replayGain
                        onTriggered: state.toggleReplayGain()
                    }
                    MenuItem {
                        text: AppStrings.pauseFadeOption
                        checkable: true
                        checked: state.fade
                        onTriggered: state.toggleFade()
                    }
                }
            }
        }
    }

    SongSelectionBar {
        anchors.left: parent.left
        anchors.right: parent.right
        visible: state.selection.active
        z: 2
        selection: state.selection
        act: function(action) { state.selectionAction(action); }
    }

    TabBar {
        id: tabBar
        objectName: "musicTabBar"
        visible: state.ready && !state.showResults
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: visible ? 48 : 0
        z: 1
        currentIndex: state.tab
        onCurrentIndexChanged: state.tab = currentIndex

        Repeater {
            model: tab.tabLabels
            delegate: TabButton {
                required property int index
                required property string modelData
                objectName: "musicTab:" + index
                text: modelData
                width: implicitWidth + 16
            }
        }
    }

    Item {
        id: body
        anchors.top: tabBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            anchors.centerIn: parent
            visible: state.loading
            running: visible
        }

        MusicSearchResults {
            anchors.fill: parent
            visible: !state.loading && state.showResults
            tabState: state
            bottomInset: tab.bottomInset
        }

        SwipeView {
            id: pages
            objectName: "musicPages"
            anchors.fill: parent
            visible: !state.loading && !state.showResults
            clip: true
            interactive: !state.selection.active
            currentIndex: state.tab
            onCurrentIndexChanged: state.tab = currentIndex

            // Songs
            MusicSongPage {
                songs: state.songs
                selecting: state.selection.active
                bottomInset: tab.bottomInset
                refreshable: true
                emptyIcon: "music_off"
                emptyTitle: AppStrings.noMusicFound
                emptyMessage: state.songsEmptyMessage
                emptyActionLabel: AppStrings.refreshAction
                emptyAction: function() { state.refresh(); }
                extraHeader: shortcuts
                onRefreshRequested: state.refresh()
            }
            MusicAlbumGrid {
                albums: state.albums
                bottomInset: tab.bottomInset
                onRefreshRequested: state.refresh()
                onOpened: (row) => state.openGroup("album", row)
            }
            MusicGroupPage {
                groups: state.artists
                kind: "artist"
                bottomInset: tab.bottomInset
                onRefreshRequested: state.refresh()
                onOpened: (row) => state.openGroup("artist", row)
            }
            MusicGroupPage {
                groups: state.genres
                kind: "genre"
                bottomInset: tab.bottomInset
                onRefreshRequested: state.refresh()
                onOpened: (row) => state.openGroup("genre", row)
            }
            MusicGroupPage {
                groups: state.folders
                kind: "folder"
                bottomInset: tab.bottomInset
                onRefreshRequested: state.refresh()
                onOpened: (row) => state.openGroup("folder", row)
                onLeaveOut: (row) => state.excludeFolder(row)
            }
            MusicPlaylistPage {
                tabState: state
                bottomInset: tab.bottomInset
            }
            MusicSongPage {
                songs: state.favorites
                selecting: state.selection.active
                bottomInset: tab.bottomInset
                refreshable: true
                emptyIcon: "favorite_border"
                emptyTitle: AppStrings.noFavoriteSongsYet
                emptyMessage: AppStrings.favoriteSongsHint
                onRefreshRequested: state.refresh()
            }
            MusicSongPage {
                songs: state.recent
                selecting: state.selection.active
                bottomInset: tab.bottomInset
                refreshable: true
                emptyIcon: "history"
                emptyTitle: AppStrings.noSongsPlayedYet
                onRefreshRequested: state.refresh()
            }
        }
    }

    Component {
        id: shortcuts
        Row {
            id: shortcutRow
            objectName: "musicShortcuts"
            height: 96
            readonly property real cell: width / 4
            readonly property var entries: [
                { icon: "history", label: AppStrings.historyShortcut, color: "#4fc3f7" },
                { icon: "fiber_new", label: AppStrings.lastAdded, color: "#ffc107" },
                { icon: "trending_up", label: AppStrings.mostPlayed, color: "#4caf50" },
                { icon: "favorite", label: AppStrings.tabFavorites, color: "#ff4081" }
            ]
            Repeater {
                model: shortcutRow.entries
                delegate: Item {
                    id: shortcut
                    required property int index
                    required property var modelData
                    objectName: "musicShortcut:" + index
                    width: shortcutRow.cell
                    height: shortcutRow.height
                    Column {
                        anchors.centerIn: parent
                        width: parent.width - 8
                        spacing: 6
                        Item {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 48
                            height: 48
                            Rectangle {
                                anchors.fill: parent
                                radius: 24
                                color: shortcut.modelData.color
                                opacity: 0.18
                            }
                            AppIcon {
                                anchors.centerIn: parent
                                name: shortcut.modelData.icon
                                color: shortcut.modelData.color
                            }
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: shortcut.modelData.label
                            elide: Text.ElideRight
                            color: AppTheme.onSurface
                            font.pixelSize: 12
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: state.openShortcut(shortcut.index)
                    }
                }
            }
        }
    }
}
