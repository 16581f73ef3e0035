// Not "ComponentBehavior: Bound": the loaders of the music and network sections make them in
// contexts of their own, which bound components refuse.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexalune

// The home route, which frames the whole application: the four sections (the video library,
// music, network sources, "Me") under the app bar and over the bottom bar of the mini player
// and the section bar. Music and network are built at their first visit, "Me" right after the
// first frame, the mini player when music first plays, and all are kept; the back key (Escape,
// Alt+Left, the mouse's back button) goes through the screen's back order while the home is the
// page shown.
Item {
    id: screen

    // The page stack's push result when the home is closed (unused).
    property var result

    readonly property bool isTopPage: StackView.view ? StackView.status === StackView.Active : true
    // For the parts in the content's loader, whose own "home" properties hide the id there.
    readonly property LibraryScreenState homeState: home

    LibraryScreenState {
        id: home
    }

    // The sections and the bars. A launch with a file builds them after the launch item's
    // first picture (LibraryScreenState.contentShown).
    Loader {
        anchors.fill: parent
        active: home.contentShown
        sourceComponent: Item {
            // Everything the bars lie over; they blur it.
            Item {
                id: content
                anchors.fill: parent

                StackLayout {
                    anchors.fill: parent
                    currentIndex: home.sectionIndex

                    LibrarySection {
                        home: screen.homeState
                        topInset: appBar.height
                        bottomInset: bottomBar.height
                    }

                    // Made from their files, not inline, so that their types load at the first visit
                    // rather than with the home screen.
                    Loader {
                        active: home.musicBuilt
                        source: "qrc:/Vexalune/music/MusicTab.qml"
                        onLoaded: {
                            item.bottomInset = Qt.binding(function() { return bottomBar.height; });
                            home.setMusicTab(item);
                        }
                    }

                    Loader {
                        active: home.networkBuilt
                        source: "qrc:/Vexalune/network/NetworkTab.qml"
                        onLoaded: {
                            item.topInset = Qt.binding(function() { return appBar.height; });
                            item.reloadLibrary = function() { home.reloadLibrary(); };
                        }
                    }

                    // The "Me" section is not in the first frame: it is made right after it, between
                    // frames, from its file (so its types load then too), and then kept like the others.
                    Loader {
                        id: meTab
                        asynchronous: true
                        source: "qrc:/Vexalune/account/MeTab.qml"
                        onLoaded: {
                            item.topInset = Qt.binding(function() { return appBar.height; });
                            item.bottomInset = Qt.binding(function() { return bottomBar.height; });
                            item.videoCount = Qt.binding(function() { return home.videoCount; });
                            item.totalBytes = Qt.binding(function() { return home.totalBytes; });
                            item.playlistCount = Qt.binding(function() { return home.playlistCount; });
                            item.favoriteCount = Qt.binding(function() { return home.favoriteCount; });
                            item.openSettings = function() { home.openSettings(); };
                            item.reloadLibrary = function() { home.reloadLibrary(); };
                        }
                    }
                }
            }

            // The floating button of the Folders and Playlists tabs.
            RoundButton {
                id: newButton
                objectName: "newButton"
                visible: home.newButton !== 0
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.bottom: bottomBar.top
                anchors.bottomMargin: 16
                width: 56
                height: 56
                highlighted: true
                // The style gives the icon its colour.
                contentItem: AppIcon {
                    name: home.newButton === 1 ? "create_new_folder" : "playlist_add"
                    color: newButton.icon.color
                }
                ToolTip.visible: hovered
                ToolTip.text: home.newButton === 1 ? AppStrings.createNewFolder : AppStrings.newPlaylist
                onClicked: home.newButton === 1 ? home.foldersTab.createFolder()
                                                : home.playlistsTab.createPlaylist()
            }

            HomeAppBar {
                id: appBar
                visible: home.sectionIndex !== 1
                anchors.left: parent.left
                anchors.right: parent.right
                height: visible ? implicitHeight : 0
                home: screen.homeState
            }

            Column {
                id: bottomBar
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom

                // Made when music first plays (it takes no space before), then kept.
                Loader {
                    id: miniPlayer
                    width: parent.width
                    property bool wanted: false
                    readonly property bool playing: NowPlaying.active
                    onPlayingChanged: if (playing) wanted = true
                    Component.onCompleted: if (playing) wanted = true
                    active: wanted
                    sourceComponent: MiniPlayer {
                        keepClearOfInset: home.selecting
                    }
                }

                LiquidNavBar {
                    width: parent.width
                    visible: !home.selecting
                    height: visible ? implicitHeight : 0
                    index: home.sectionIndex
                    onSelect: (chosen) => home.openSection(chosen)
                    items: [
                        { icon: "video_library", activeIcon: "video_library", label: AppStrings.sectionVideo },
                        { icon: "music_note", activeIcon: "music_note", label: AppStrings.sectionMusic },
                        { icon: "lan", activeIcon: "lan", label: AppStrings.sectionNetwork },
                        { icon: "person_outline", activeIcon: "person", label: AppStrings.sectionMe }
                    ]
                }
            }

            Connections {
                target: home
                function onSettingsClosed() { if (meTab.item) meTab.item.settingsClosed(); }
            }
        }
    }

    Shortcut {
        sequences: [StandardKey.Back, "Escape", "Alt+Left"]
        enabled: screen.isTopPage && !home.mayCloseHome
        onActivated: home.handleBack()
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        enabled: screen.isTopPage
        onClicked: home.handleBack()
    }
}
