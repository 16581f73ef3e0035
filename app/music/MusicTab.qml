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

    readonly property MusicTabState tabState: musicState
    // False until the section's first frame has taken its rows: until then only the bar, its
    // title and the songs' rows are made, and the tabs, the bar's buttons, the shortcuts and the
    // play bar come in the next frame, in the room kept for them, so that the rows show as soon
    // as they can.
    property bool complete: false
    property int framesBegun: 0

    // Each frame emits afterAnimating on this thread before it lays its items out, so the second
    // one begins once the first has taken the rows. (frameSwapped comes from the render thread.)
    Connections {
        target: tab.Window.window
        enabled: !tab.complete
        function onAfterAnimating() {
            tab.framesBegun += 1;
            if (tab.framesBegun >= 2) {
                tab.complete = true;
            } else {
                tab.Window.window.update();
            }
        }
    }

    // The songs' first rows are made now, as part of the opening: left to the view, they would
    // wait for the first frame's polish, which Qt starts from a timer (5 ms on X11).
    Component.onCompleted: {
        const page = songsPage.item as MusicSongPage;
        if (page)
            page.view.forceLayout();
    }

    function handleBack(): bool {
        return musicState.handleBack();
    }

    MusicTabState {
        id: musicState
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
            visible: !musicState.selection.active && !musicState.searching
            anchors.verticalCenter: parent.verticalCenter
            x: 24
            text: AppStrings.sectionMusic
            color: AppTheme.onSurface
            font.pixelSize: 22
            font.weight: Font.Medium
        }

        // Made while searching; it takes the keyboard as it comes.
        Loader {
            active: musicState.searching && !musicState.selection.active
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: actions.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: TextField {
                objectName: "musicSearchField"
                placeholderText: AppStrings.searchSongsHint
                background: null
                font.pixelSize: 18
                text: musicState.query
                onTextEdited: musicState.query = text
                Component.onCompleted: forceActiveFocus()
            }
        }

        Loader {
            id: actions
            visible: musicState.ready && !musicState.selection.active
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            active: tab.complete
            sourceComponent: Row {
                spacing: 4

                ToolButton {
                    objectName: "musicSearchButton"
                    contentItem: AppIcon {
                        name: musicState.searching ? "close" : "search"
                        color: AppTheme.onSurface
                    }
                    ToolTip.visible: hovered
                    ToolTip.text: AppStrings.searchTooltip
                    onClicked: musicState.toggleSearch()
                }
                ToolButton {
                    objectName: "musicSortButton"
                    visible: !musicState.searching
                    contentItem: AppIcon { name: "sort"; color: AppTheme.onSurface }
                    ToolTip.visible: hovered
                    ToolTip.text: AppStrings.sortAction
                    onClicked: musicState.pickSort()
                }
                ToolButton {
                    id: more
                    objectName: "musicMoreButton"
                    visible: !musicState.searching
                    contentItem: AppIcon { name: "more_vert"; color: AppTheme.onSurface }
                    ToolTip.visible: hovered
                    ToolTip.text: AppStrings.moreTooltip
                    onClicked: {
                        moreMenu.active = true;
                        moreMenu.item.popup(more, 0, more.height);
                    }

                    // Made at the first click.
                    Loader {
                        id: moreMenu
                        active: false
                        sourceComponent: Menu {
                            objectName: "musicMoreMenu"
                            MenuItem {
                                text: AppStrings.refreshAction
                                onTriggered: musicState.refresh()
                            }
                            MenuItem {
                                objectName: "importPlaylist"
                                text: AppStrings.importPlaylistM3u
                                onTriggered: musicState.importPlaylist()
                            }
                            MenuItem {
                                objectName: "hideShort"
                                text: AppStrings.hideShortClips
                                checkable: true
                                checked: musicState.hideShort
                                onTriggered: musicState.toggleHideShort()
                            }
                            MenuItem {
                                objectName: "hideRecordings"
                                text: AppStrings.hideCallRecordings
                                checkable: true
                                checked: musicState.hideRecordings
                                onTriggered: musicState.toggleHideRecordings()
                            }
                            MenuItem {
                                objectName: "excludedFolders"
                                visible: musicState.excludedFolders.length > 0
                                height: visible ? implicitHeight : 0
                                text: AppStrings.hiddenMusicFolders(musicState.excludedFolders.length)
                                onTriggered: musicState.showExcludedFolders()
                            }
                            MenuItem {
                                objectName: "splitArtists"
                                text: AppStrings.splitArtistsOption
                                checkable: true
                                checked: musicState.splitArtists
                                onTriggered: musicState.toggleSplitArtists()
                            }
                            MenuItem {
                                text: AppStrings.replayGainOption
                                checkable: true
                                checked: musicState.replayGain
                                onTriggered: musicState.toggleReplayGain()
                            }
                            MenuItem {
                                text: AppStrings.pauseFadeOption
                                checkable: true
                                checked: musicState.fade
                                onTriggered: musicState.toggleFade()
                            }
                        }
                    }
                }
            }
        }
    }

    // Made while songs are selected.
    Loader {
        anchors.left: parent.left
        anchors.right: parent.right
        active: musicState.selection.active
        z: 2
        sourceComponent: SongSelectionBar {
            selection: musicState.selection
            act: function(action) { musicState.selectionAction(action); }
        }
    }

    Loader {
        id: tabBar
        visible: musicState.ready && !musicState.showResults
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: visible ? 48 : 0
        z: 1
        active: tab.complete
        sourceComponent: TabBar {
            objectName: "musicTabBar"
            currentIndex: musicState.tab
            onCurrentIndexChanged: musicState.tab = currentIndex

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
    }

    Item {
        id: body
        anchors.top: tabBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Loader {
            anchors.centerIn: parent
            active: musicState.loading
            sourceComponent: BusyIndicator { running: true }
        }

        // Made when results first show, and kept.
        Loader {
            anchors.fill: parent
            visible: !musicState.loading && musicState.showResults
            active: musicState.showResults || item !== null
            sourceComponent: MusicSearchResults {
                tabState: musicState
                bottomInset: tab.bottomInset
            }
        }

        // A page is made when it is first shown and kept from then on (with its place).
        component Lazy: Loader {
            active: SwipeView.isCurrentItem || item !== null
        }

        SwipeView {
            id: pages
            objectName: "musicPages"
            anchors.fill: parent
            visible: !musicState.loading && !musicState.showResults
            clip: true
            interactive: !musicState.selection.active
            currentIndex: musicState.tab
            onCurrentIndexChanged: musicState.tab = currentIndex

            // Songs
            Lazy {
                id: songsPage
                sourceComponent: MusicSongPage {
                    songs: musicState.songs
                    selecting: musicState.selection.active
                    bottomInset: tab.bottomInset
                    refreshable: true
                    emptyIcon: "music_off"
                    emptyTitle: AppStrings.noMusicFound
                    emptyMessage: musicState.songsEmptyMessage
                    emptyActionLabel: AppStrings.refreshAction
                    emptyAction: function() { musicState.refresh(); }
                    extraHeader: shortcuts
                    extraHeaderRoom: 96
                    decorated: tab.complete
                    onRefreshRequested: musicState.refresh()
                }
            }
            Lazy {
                sourceComponent: MusicAlbumGrid {
                    albums: musicState.albums
                    bottomInset: tab.bottomInset
                    onRefreshRequested: musicState.refresh()
                    onOpened: (row) => musicState.openGroup("album", row)
                }
            }
            Lazy {
                sourceComponent: MusicGroupPage {
                    groups: musicState.artists
                    kind: "artist"
                    bottomInset: tab.bottomInset
                    onRefreshRequested: musicState.refresh()
                    onOpened: (row) => musicState.openGroup("artist", row)
                }
            }
            Lazy {
                sourceComponent: MusicGroupPage {
                    groups: musicState.genres
                    kind: "genre"
                    bottomInset: tab.bottomInset
                    onRefreshRequested: musicState.refresh()
                    onOpened: (row) => musicState.openGroup("genre", row)
                }
            }
            Lazy {
                sourceComponent: MusicGroupPage {
                    groups: musicState.folders
                    kind: "folder"
                    bottomInset: tab.bottomInset
                    onRefreshRequested: musicState.refresh()
                    onOpened: (row) => musicState.openGroup("folder", row)
                    onLeaveOut: (row) => musicState.excludeFolder(row)
                }
            }
            Lazy {
                sourceComponent: MusicPlaylistPage {
                    tabState: musicState
                    bottomInset: tab.bottomInset
                }
            }
            Lazy {
                sourceComponent: MusicSongPage {
                    songs: musicState.favorites
                    selecting: musicState.selection.active
                    bottomInset: tab.bottomInset
                    refreshable: true
                    emptyIcon: "favorite_border"
                    emptyTitle: AppStrings.noFavoriteSongsYet
                    emptyMessage: AppStrings.favoriteSongsHint
                    onRefreshRequested: musicState.refresh()
                }
            }
            Lazy {
                sourceComponent: MusicSongPage {
                    songs: musicState.recent
                    selecting: musicState.selection.active
                    bottomInset: tab.bottomInset
                    refreshable: true
                    emptyIcon: "history"
                    emptyTitle: AppStrings.noSongsPlayedYet
                    onRefreshRequested: musicState.refresh()
                }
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
                        onClicked: musicState.openShortcut(shortcut.index)
                    }
                }
            }
        }
    }
}
