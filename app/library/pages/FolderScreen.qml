pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The page of one folder's videos, opened from the Folders tab with its route: the app bar (the
// folder's name or the search field, search, and the view menu; in selection mode the count and
// the selection's controls), then the skeleton while loading, the grid or list of the videos
// under pull to refresh, or an empty state. Back ends the selection, then closes the search,
// then leaves.
Rectangle {
    id: page

    property var result
    property FolderRoute route: null
    readonly property FolderScreenState screen: screenState

    color: AppTheme.background

    FolderScreenState {
        id: screenState
        route: page.route
    }

    function goBack() {
        if (!screenState.handleBack())
            Navigator.pop();
    }

    Item {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        z: 1

        // Selection mode: close and count, the selection's controls at the end.
        Row {
            visible: screenState.selecting
            anchors.verticalCenter: parent.verticalCenter
            x: 8
            spacing: 8
            ToolButton {
                objectName: "selectionClose"
                anchors.verticalCenter: parent.verticalCenter
                contentItem: AppIcon { name: "close"; color: AppTheme.onSurface }
                onClicked: screenState.exitSelection()
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: AppStrings.selectedCount(screenState.selectedCount)
                color: AppTheme.onSurface
                font.pixelSize: 20
            }
        }

        Row {
            visible: screenState.selecting
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Repeater {
                model: screenState.selectionBar.controls
                delegate: ToolButton {
                    id: control
                    required property int index
                    required property var modelData
                    objectName: "selectionControl:" + control.modelData.text
                    visible: !control.modelData.inMenu
                    enabled: control.modelData.enabled
                    contentItem: AppIcon {
                        name: control.modelData.icon
                        color: AppTheme.onSurface
                        opacity: control.enabled ? 1 : 0.38
                    }
                    ToolTip.visible: hovered
                    ToolTip.text: control.modelData.text
                    onClicked: {
                        if (control.modelData.opensMenu)
                            selectionMenu.popup(control, 0, control.height);
                        else
                            screenState.selectionBar.trigger(control.index);
                    }
                }
            }

            Menu {
                id: selectionMenu
                Repeater {
                    model: screenState.selectionBar.controls
                    delegate: MenuItem {
                        id: entry
                        required property int index
                        required property var modelData
                        visible: entry.modelData.inMenu
                        height: visible ? implicitHeight : 0
                        text: entry.modelData.text
                        onTriggered: screenState.selectionBar.trigger(entry.index)
                    }
                }
            }
        }

        ToolButton {
            id: back
            visible: !screenState.selecting
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { name: "arrow_back"; color: AppTheme.onSurface }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.back
            onClicked: page.goBack()
        }

        Text {
            visible: !screenState.selecting && !screenState.searching
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.right: actions.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: screenState.name
            color: AppTheme.onSurface
            font.pixelSize: 22
            elide: Text.ElideRight
        }

        TextField {
            objectName: "searchField"
            visible: screenState.searching && !screenState.selecting
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.right: actions.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: AppStrings.searchVideosHint
            font.pixelSize: 18
            text: screenState.searchText
            onTextEdited: screenState.searchText = text
            onVisibleChanged: if (visible) forceActiveFocus()
        }

        Row {
            id: actions
            visible: !screenState.selecting
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            ToolButton {
                objectName: "searchButton"
                contentItem: AppIcon {
                    name: screenState.searching ? "close" : "search"
                    color: AppTheme.onSurface
                }
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.searchTooltip
                onClicked: screenState.toggleSearch()
            }

            ToolButton {
                id: more
                objectName: "viewMenuButton"
                visible: !screenState.searching
                contentItem: AppIcon { name: "more_vert"; color: AppTheme.onSurface }
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.moreTooltip
                onClicked: menu.open()

                Menu {
                    id: menu
                    y: more.height
                    MenuItem {
                        text: AppStrings.sortAction
                        onTriggered: screenState.pickSortOrder()
                    }
                    MenuItem {
                        text: screenState.listMode ? AppStrings.showAsGrid : AppStrings.showAsList
                        onTriggered: screenState.toggleListMode()
                    }
                    MenuItem {
                        visible: !screenState.listMode
                        height: visible ? implicitHeight : 0
                        text: AppStrings.gridColumnsAction
                        onTriggered: screenState.pickGridColumns()
                    }
                }
            }
        }
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        LibrarySkeleton {
            anchors.fill: parent
            visible: screenState.loading
            listLayout: screenState.listMode
        }

        EmptyState {
            objectName: "folderEmpty"
            anchors.fill: parent
            visible: !screenState.loading && screenState.videos.count === 0
            icon: screenState.hasQuery ? "search_off" : "folder"
            title: screenState.hasQuery ? AppStrings.noResults : AppStrings.noVideosInFolder
            onDragEnded: if (verticalOvershoot < -64) screenState.refresh()
        }

        VideoGrid {
            id: grid
            objectName: "folderGrid"
            anchors.fill: parent
            visible: !screenState.loading && screenState.videos.count > 0
            model: screenState.videos
            listView: screenState.listMode
            columns: screenState.gridColumns
            selecting: screenState.selecting
            showStar: !screenState.selecting
            refreshing: screenState.refreshing
            onTapped: (index) => screenState.tapVideo(index)
            onLongPressed: (index) => screenState.longPressVideo(index)
            onStarToggled: (index) => screenState.toggleFavoriteAt(index)
            onRefreshRequested: screenState.refresh()
        }
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: page.StackView.status === StackView.Active
        onActivated: page.goBack()
    }
}
