pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The app bar of the home screen over the sections it shows (none over music, which draws its
// own): in section 0 the title or the search field with the search button, "Recent" and the
// view menu, and the tab bar below; in selection mode the close button, the count and the
// selection's controls (its buttons, then "More" with the menu of the rest); in sections 2 and
// 3 a plain bar titled "Network" or "Me". A frosted panel over the layer beneath it.
GlassPanel {
    id: bar

    required property LibraryScreenState home

    readonly property bool library: home.sectionIndex === 0
    implicitHeight: 64 + (library && !home.loading && !home.permissionDenied ? 48 : 0)

    Item {
        Item {
            id: top
            anchors.left: parent.left
            anchors.right: parent.right
            height: 64

            // Selection mode: close and count, the selection's controls at the end.
            Row {
                visible: bar.home.selecting
                anchors.verticalCenter: parent.verticalCenter
                x: 8
                spacing: 8
                ToolButton {
                    objectName: "selectionClose"
                    anchors.verticalCenter: parent.verticalCenter
                    contentItem: AppIcon { name: "close"; color: AppTheme.onSurface }
                    onClicked: bar.home.exitSelection()
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: AppStrings.selectedCount(bar.home.selectedCount)
                    color: AppTheme.onSurface
                    font.pixelSize: 20
                }
            }

            // Made when a selection first starts, then kept: an empty start never shows it.
            Loader {
                id: selectionActions
                visible: bar.home.selecting
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter

                readonly property bool wanted: bar.home.selecting
                onWantedChanged: make()
                Component.onCompleted: make()
                function make() {
                    if (wanted && !item && status !== Loader.Loading)
                        setSource("HomeSelectionActions.qml", { home: bar.home });
                }
            }

            Text {
                visible: !bar.home.selecting && !(bar.library && bar.home.searching)
                anchors.verticalCenter: parent.verticalCenter
                x: 24
                text: bar.home.sectionIndex === 2 ? AppStrings.sectionNetwork
                    : bar.home.sectionIndex === 3 ? AppStrings.sectionMe
                    : AppStrings.homeTitle
                color: AppTheme.onSurface
                font.pixelSize: 22
                font.weight: Font.Medium
            }

            TextField {
                id: search
                objectName: "searchField"
                visible: bar.library && bar.home.searching && !bar.home.selecting
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: actions.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: AppStrings.searchVideosHint
                font.pixelSize: 18
                text: bar.home.searchText
                onTextEdited: bar.home.searchText = text
                onVisibleChanged: if (visible) forceActiveFocus()
            }

            Row {
                id: actions
                visible: bar.library && !bar.home.selecting
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                ToolButton {
                    objectName: "searchButton"
                    contentItem: AppIcon {
                        name: bar.home.searching ? "close" : "search"
                        color: AppTheme.onSurface
                    }
                    ToolTip.visible: hovered
                    ToolTip.text: AppStrings.searchTooltip
                    onClicked: bar.home.toggleSearch()
                }

                ToolButton {
                    objectName: "recentButton"
                    visible: !bar.home.searching
                    contentItem: AppIcon { name: "history"; color: AppTheme.onSurface }
                    ToolTip.visible: hovered
                    ToolTip.text: AppStrings.recentTooltip
                    onClicked: bar.home.openRecent()
                }

                ToolButton {
                    id: more
                    objectName: "viewMenuButton"
                    visible: !bar.home.searching
                    contentItem: AppIcon { name: "more_vert"; color: AppTheme.onSurface }
                    ToolTip.visible: hovered
                    ToolTip.text: AppStrings.moreTooltip
                    // Made at its first opening.
                    property Menu menu: null
                    onClicked: {
                        if (!more.menu)
                            more.menu = viewMenu.createObject(more);
                        more.menu.open();
                    }

                    Component {
                        id: viewMenu
                        Menu {
                            y: more.height
                            MenuItem {
                                text: AppStrings.sortAction
                                onTriggered: bar.home.pickSortOrder()
                            }
                            MenuItem {
                                text: bar.home.listMode ? AppStrings.showAsGrid : AppStrings.showAsList
                                onTriggered: bar.home.toggleListMode()
                            }
                            MenuItem {
                                visible: !bar.home.listMode
                                height: visible ? implicitHeight : 0
                                text: AppStrings.gridColumnsAction
                                onTriggered: bar.home.pickGridColumns()
                            }
                        }
                    }
                }
            }
        }

        // The tabs of section 0.
        Item {
            id: tabRow
            visible: bar.library && !bar.home.loading && !bar.home.permissionDenied
            anchors.top: top.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: tabWidth * 4
            height: 48

            readonly property var labels: [AppStrings.tabVideos, AppStrings.tabFolders,
                                           AppStrings.tabPlaylists, AppStrings.tabFavorites]
            readonly property real tabWidth: Math.min(160, (bar.width - 32) / 4)

            GlassTabIndicator {
                x: tabRow.tabWidth * bar.home.videoTab
                width: tabRow.tabWidth
                height: tabRow.height
                Behavior on x { NumberAnimation { duration: AppTheme.animationMs } }
            }

            Repeater {
                model: tabRow.labels
                delegate: Item {
                    id: tabItem
                    required property int index
                    required property string modelData
                    width: tabRow.tabWidth
                    height: tabRow.height
                    x: index * tabRow.tabWidth
                    Text {
                        anchors.centerIn: parent
                        text: tabItem.modelData
                        color: bar.home.videoTab === tabItem.index ? AppTheme.onSurface
                                                                   : AppTheme.onSurfaceVariant
                        font.pixelSize: 14
                        font.weight: bar.home.videoTab === tabItem.index ? Font.DemiBold : Font.Normal
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: !bar.home.selecting
                        cursorShape: Qt.PointingHandCursor
                        onClicked: bar.home.videoTab = tabItem.index
                    }
                }
            }
        }
    }
}
