pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// One folder of a media server: an app bar with the title or the search field, the search
// toggle and the sort menu; the entries with their art, folders with a chevron, items with a
// download button; a ring at the end while more pages wait, which reads the next one when it
// comes into view. Back closes the search first.
Rectangle {
    id: page

    // A DlnaBrowseRoute from the network tab or the folder above.
    property var route
    property var result
    property bool searching: false
    readonly property DlnaBrowseScreenState screenState: browse

    color: AppTheme.background

    DlnaBrowseScreenState {
        id: browse
        route: page.route
    }

    component SortItem: MenuItem {
        required property int sortIndex
        objectName: "dlnaSort:" + sortIndex
        checkable: true
        checked: browse.sort === sortIndex
        onTriggered: browse.setSort(sortIndex)
    }

    function setSearching(on) {
        searching = on;
        if (!on) {
            searchField.text = "";
            browse.setQuery("");
        }
    }

    function maybePop() {
        if (searching) {
            setSearching(false);
            return false;
        }
        return true;
    }

    Item {
        id: appBar
        width: parent.width
        height: 64

        ToolButton {
            id: back
            objectName: "dlnaBack"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { name: "arrow_back"; color: AppTheme.onSurface }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.back
            onClicked: Navigator.pop()
        }
        Text {
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.right: actions.left
            anchors.verticalCenter: parent.verticalCenter
            visible: !page.searching
            text: browse.title
            color: AppTheme.onSurface
            font.pixelSize: 22
            elide: Text.ElideRight
        }
        TextField {
            id: searchField
            objectName: "dlnaSearchField"
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.right: actions.left
            anchors.verticalCenter: parent.verticalCenter
            visible: page.searching
            placeholderText: AppStrings.searchFolderHint
            background: null
            onTextChanged: browse.setQuery(text)
            onVisibleChanged: if (visible) forceActiveFocus()
        }
        Row {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            ToolButton {
                objectName: "dlnaSearch"
                contentItem: AppIcon {
                    name: page.searching ? "close" : "search"
                    color: AppTheme.onSurface
                }
                ToolTip.visible: hovered
                ToolTip.text: page.searching ? AppStrings.cancelAction : AppStrings.searchTooltip
                onClicked: page.setSearching(!page.searching)
            }
            ToolButton {
                id: sortButton
                objectName: "dlnaSort"
                contentItem: AppIcon { name: "sort"; color: AppTheme.onSurface }
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.sortAction
                onClicked: sortMenu.open()
                Menu {
                    id: sortMenu
                    y: sortButton.height
                    SortItem { sortIndex: 0; text: AppStrings.sortServerOrder }
                    SortItem { sortIndex: 1; text: AppStrings.sortNameAZ }
                    SortItem { sortIndex: 2; text: AppStrings.sortNameZA }
                }
            }
        }
    }

    DownloadsStrip {
        id: downloads
        anchors.top: appBar.bottom
    }

    Item {
        id: body
        anchors.top: downloads.visible ? downloads.bottom : appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            anchors.centerIn: parent
            running: browse.loading
            visible: browse.loading
        }

        EmptyState {
            objectName: "dlnaFailed"
            anchors.fill: parent
            visible: !browse.loading && browse.failed
            icon: "cloud_off"
            title: AppStrings.couldntLoad
            actionLabel: AppStrings.tryAgain
            action: function() { browse.load(); }
        }

        EmptyState {
            objectName: "dlnaEmpty"
            anchors.fill: parent
            visible: !browse.loading && !browse.failed && browse.rowCount === 0
                     && !browse.hasMore
            icon: browse.query !== "" ? "search_off" : "folder_open"
            title: browse.query !== "" ? AppStrings.noResults : AppStrings.nothingHere
        }

        ListView {
            id: list
            objectName: "dlnaList"
            anchors.fill: parent
            visible: !browse.loading && !browse.failed
                     && (browse.rowCount > 0 || browse.hasMore)
            clip: true
            model: browse.rowModel
            ScrollBar.vertical: ScrollBar {}
            // Reaching the end reads the next page.
            onAtYEndChanged: if (atYEnd && browse.hasMore) Qt.callLater(browse.loadMore)
            onCountChanged: if (atYEnd && browse.hasMore) Qt.callLater(browse.loadMore)

            // Room for the end ring under the last row.
            bottomMargin: browse.hasMore ? 72 : 24

            delegate: ItemDelegate {
                id: tile
                required property int index
                required property string title
                required property string subtitle
                required property string glyph
                required property bool isContainer
                required property string art
                required property bool downloadable
                objectName: "dlna:" + title
                width: list.width
                height: 72
                leftPadding: 16
                rightPadding: 8
                onClicked: browse.open(index)
                contentItem: Item {
                    Item {
                        id: leading
                        width: 48
                        height: 48
                        anchors.verticalCenter: parent.verticalCenter
                        Image {
                            id: art
                            anchors.fill: parent
                            visible: status === Image.Ready
                            source: tile.art
                            sourceSize.width: 192
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                        }
                        AppIcon {
                            anchors.centerIn: parent
                            visible: !art.visible
                            name: tile.glyph
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                    Column {
                        anchors.left: leading.right
                        anchors.leftMargin: 16
                        anchors.right: trailing.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            width: parent.width
                            text: tile.title
                            color: AppTheme.onSurface
                            font.pixelSize: 15
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            visible: text !== ""
                            text: tile.subtitle
                            color: AppTheme.onSurfaceVariant
                            font.pixelSize: 12
                            elide: Text.ElideRight
                        }
                    }
                    Item {
                        id: trailing
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 48
                        height: 48
                        AppIcon {
                            anchors.centerIn: parent
                            visible: tile.isContainer
                            name: "chevron_right"
                            color: AppTheme.onSurfaceVariant
                        }
                        ToolButton {
                            objectName: "download:" + tile.title
                            anchors.centerIn: parent
                            visible: tile.downloadable
                            contentItem: AppIcon { name: "download"; color: AppTheme.onSurfaceVariant }
                            ToolTip.visible: hovered
                            ToolTip.text: AppStrings.downloadAction
                            onClicked: browse.download(tile.index)
                        }
                    }
                }
            }
        }

        // Shown at the end of the list while more pages wait.
        BusyIndicator {
            objectName: "dlnaEndRing"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            width: 36
            height: 36
            visible: list.visible && browse.hasMore && list.atYEnd
            running: visible
        }
    }
}
