pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The page of the recent videos, opened from the home screen with its route: "Recent" with
// "Clear all" while there are entries, then one row per entry (the picture, or a film
// placeholder for a video the library no longer lists, with the watched bar; the name; how long
// ago; a remove button), or the empty state.
Rectangle {
    id: page

    property var result
    property RecentRoute route: null
    readonly property RecentScreenState screen: screenState

    color: AppTheme.background

    RecentScreenState {
        id: screenState
        route: page.route
    }

    Item {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64

        ToolButton {
            id: back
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
            anchors.right: clear.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: AppStrings.recentTooltip
            color: AppTheme.onSurface
            font.pixelSize: 22
            elide: Text.ElideRight
        }

        Button {
            id: clear
            objectName: "clearAllButton"
            visible: screenState.rows.length > 0
            flat: true
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: AppStrings.clearAllAction
            onClicked: screenState.clearAll()
        }
    }

    EmptyState {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !screenState.loading && screenState.rows.length === 0
        icon: "history"
        title: AppStrings.noVideosOpenedYet
    }

    ListView {
        id: list
        objectName: "recentList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: screenState.rows.length > 0
        clip: true
        model: screenState.rows
        ScrollBar.vertical: ScrollBar { }

        delegate: Item {
            id: row
            required property int index
            required property var modelData
            objectName: "recentRow:" + row.modelData.name
            width: ListView.view.width
            height: 72

            Rectangle {
                anchors.fill: parent
                color: hover.hovered ? Qt.rgba(AppTheme.onSurface.r, AppTheme.onSurface.g,
                                               AppTheme.onSurface.b, 0.05) : "transparent"
            }
            HoverHandler { id: hover }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: screenState.open(row.index)
            }

            Item {
                id: leading
                x: 16
                width: 76
                height: Math.round(76 * 9 / 16)
                anchors.verticalCenter: parent.verticalCenter

                VideoThumbnail {
                    anchors.fill: parent
                    visible: row.modelData.hasVideo
                    thumbnailKey: row.modelData.thumbnailKey
                    lengthText: row.modelData.lengthText
                }
                Rectangle {
                    anchors.fill: parent
                    visible: !row.modelData.hasVideo
                    radius: 8
                    color: AppTheme.surfaceContainerHigh
                    AppIcon {
                        anchors.centerIn: parent
                        name: "movie"
                        color: AppTheme.onSurfaceVariant
                    }
                }
                // The watched part over the picture's bottom edge.
                Rectangle {
                    objectName: "recentBar"
                    visible: row.modelData.showBar
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 3
                    color: Qt.rgba(0, 0, 0, 0.45)
                    Rectangle {
                        width: parent.width * row.modelData.barValue
                        height: parent.height
                        color: AppTheme.primary
                    }
                }
            }

            Column {
                anchors.left: leading.right
                anchors.leftMargin: 16
                anchors.right: remove.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: row.modelData.name
                    color: AppTheme.onSurface
                    font.pixelSize: 15
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: row.modelData.timeAgo
                    color: AppTheme.onSurfaceVariant
                    font.pixelSize: 12
                }
            }

            ToolButton {
                id: remove
                objectName: "recentRemove"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                contentItem: AppIcon { name: "close"; size: 20; color: AppTheme.onSurfaceVariant }
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.removeTooltip
                onClicked: screenState.remove(row.index)
            }
        }
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: page.StackView.status === StackView.Active
        onActivated: Navigator.pop()
    }
}
