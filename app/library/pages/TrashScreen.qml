pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The recycle bin: "Recycle bin" (with "Restore" and "Delete forever" for every video while
// there are any), then a spinner, "The recycle bin is empty", or one row per trashed video with
// its size and days left (or when it was deleted) and a menu acting on that video alone.
Rectangle {
    id: page

    property var result
    readonly property TrashScreenState screen: screenState

    color: AppTheme.background

    TrashScreenState { id: screenState }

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
            anchors.verticalCenter: parent.verticalCenter
            text: AppStrings.recycleBinTitle
            color: AppTheme.onSurface
            font.pixelSize: 22
        }
        ToolButton {
            id: allMore
            objectName: "trashMore"
            visible: screenState.count > 0
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { name: "more_vert"; color: AppTheme.onSurface }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.moreTooltip
            onClicked: allMenu.popup(allMore, 0, allMore.height)
            Menu {
                id: allMenu
                MenuItem { text: AppStrings.restoreAction; onTriggered: screenState.restore(-1) }
                MenuItem {
                    text: AppStrings.deleteForeverAction
                    onTriggered: screenState.deleteForever(-1)
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: screenState.loading
        visible: running
    }

    Text {
        anchors.centerIn: parent
        visible: !screenState.loading && screenState.count === 0
        text: AppStrings.recycleBinEmpty
        color: AppTheme.onSurfaceVariant
        font.pixelSize: 15
    }

    ListView {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !screenState.loading && screenState.count > 0
        clip: true
        model: screenState.rows
        ScrollBar.vertical: ScrollBar { }

        delegate: Item {
            id: row
            required property int index
            required property var modelData
            objectName: "trashRow:" + row.modelData.name
            width: ListView.view.width
            height: 64

            AppIcon {
                id: glyph
                x: 24
                anchors.verticalCenter: parent.verticalCenter
                name: "movie"
                color: AppTheme.onSurfaceVariant
            }
            Column {
                anchors.left: glyph.right
                anchors.leftMargin: 16
                anchors.right: more.left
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
                    text: row.modelData.subtitle
                    color: AppTheme.onSurfaceVariant
                    font.pixelSize: 12
                    elide: Text.ElideRight
                }
            }
            ToolButton {
                id: more
                objectName: "trashRowMore:" + row.modelData.name
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                contentItem: AppIcon { name: "more_vert"; color: AppTheme.onSurfaceVariant }
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.moreTooltip
                onClicked: rowMenu.popup(more, 0, more.height)
                Menu {
                    id: rowMenu
                    MenuItem {
                        text: AppStrings.restoreAction
                        onTriggered: screenState.restore(row.index)
                    }
                    MenuItem {
                        text: AppStrings.deleteForeverAction
                        onTriggered: screenState.deleteForever(row.index)
                    }
                }
            }
        }
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: page.StackView.status === StackView.Active
        onActivated: Navigator.pop()
    }
}
