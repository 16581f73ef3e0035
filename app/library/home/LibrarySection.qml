// Not "ComponentBehavior: Bound": the tab loaders make their tabs in contexts of their own, which
// bound components refuse.
import QtQuick
import QtQuick.Controls
import Vexalune

// Section 0 of the home screen: the skeleton during the first load, the permission view when the
// media were refused (phone road), otherwise the Videos, Folders, Playlists and Favorites tabs,
// which swipe unless a selection is on. A tab other than Videos is made at its first visit and
// then kept.
Item {
    id: section

    required property LibraryScreenState home
    property real topInset: 0
    property real bottomInset: 0

    LibrarySkeleton {
        anchors.fill: parent
        anchors.topMargin: section.topInset
        anchors.bottomMargin: section.bottomInset
        visible: section.home.loading
        listLayout: section.home.listMode
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12
        visible: !section.home.loading && section.home.permissionDenied

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "folder_off"
            size: 64
            color: AppTheme.onSurfaceVariant
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: AppStrings.permissionNeeded
            color: AppTheme.onSurface
            font.pixelSize: 16
        }
        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            text: AppStrings.openSettingsAction
            highlighted: true
        }
        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            text: AppStrings.checkAgainAction
            flat: true
            onClicked: section.home.reloadLibrary()
        }
    }

    SwipeView {
        id: tabs
        anchors.fill: parent
        visible: !section.home.loading && !section.home.permissionDenied
        interactive: !section.home.selecting
        currentIndex: section.home.videoTab
        onCurrentIndexChanged: section.home.videoTab = currentIndex
        clip: true

        VideosTab {
            home: section.home
            topInset: section.topInset
            bottomInset: section.bottomInset
        }

        Loader {
            id: foldersTab
            active: false
            sourceComponent: foldersComponent
        }

        Loader {
            id: playlistsTab
            active: false
            sourceComponent: playlistsComponent
        }

        Loader {
            id: favoritesTab
            active: false
            sourceComponent: favoritesComponent
        }
    }

    Component {
        id: foldersComponent
        FoldersTab {
            home: section.home
            topInset: section.topInset
            bottomInset: section.bottomInset
        }
    }
    Component {
        id: playlistsComponent
        PlaylistsTab {
            home: section.home
            topInset: section.topInset
            bottomInset: section.bottomInset
        }
    }
    Component {
        id: favoritesComponent
        FavoritesTab {
            home: section.home
            topInset: section.topInset
            bottomInset: section.bottomInset
        }
    }

    // Each tab is made when it is first shown and kept afterwards.
    Connections {
        target: section.home
        // Later, not inside the change: a tab made while the tab view is moving to it crashes.
        function onChanged() { Qt.callLater(section.visitTab, section.home.videoTab) }
    }
    function visitTab(tab) {
        if (tab === 1)
            foldersTab.active = true;
        else if (tab === 2)
            playlistsTab.active = true;
        else if (tab === 3)
            favoritesTab.active = true;
    }
}
