pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// One folder of a WebDAV server: the title and a refresh button; a ring while it lists, the
// reason when the listing failed, "This folder is empty", or the entries (folders with a
// chevron, songs and videos that play, other files greyed).
Rectangle {
    id: page

    // A WebDavBrowseRoute from the network tab or the folder above.
    property var route
    property var result
    readonly property WebDavBrowseScreenState screenState: browse

    color: AppTheme.background

    WebDavBrowseScreenState {
        id: browse
        route: page.route
    }

    Item {
        id: appBar
        width: parent.width
        height: 64
        ToolButton {
            id: back
            objectName: "webDavBack"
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
            anchors.right: refresh.left
            anchors.verticalCenter: parent.verticalCenter
            text: browse.title
            color: AppTheme.onSurface
            font.pixelSize: 22
            elide: Text.ElideRight
        }
        ToolButton {
            id: refresh
            objectName: "webDavRefresh"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            enabled: !browse.loading
            contentItem: AppIcon { name: "refresh"; color: AppTheme.onSurface }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.refreshAction
            onClicked: browse.load()
        }
    }

    Item {
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            anchors.centerIn: parent
            running: browse.loading
            visible: browse.loading
        }
        EmptyState {
            objectName: "webDavFailed"
            anchors.fill: parent
            visible: !browse.loading && browse.errorText !== ""
            icon: "cloud_off"
            title: browse.errorText
            actionLabel: AppStrings.refreshAction
            action: function() { browse.load(); }
        }
        EmptyState {
            objectName: "webDavEmpty"
            anchors.fill: parent
            visible: !browse.loading && browse.errorText === "" && browse.rows.length === 0
            icon: "folder_open"
            title: AppStrings.webDavFolderEmpty
        }
        ListView {
            id: list
            objectName: "webDavList"
            anchors.fill: parent
            visible: !browse.loading && browse.errorText === "" && browse.rows.length > 0
            clip: true
            model: browse.rows
            bottomMargin: 24
            ScrollBar.vertical: ScrollBar {}
            delegate: ItemDelegate {
                id: row
                required property int index
                required property var modelData
                objectName: "webDav:" + modelData.name
                width: list.width
                height: 64
                leftPadding: 16
                rightPadding: 16
                enabled: modelData.enabled
                opacity: enabled ? 1 : 0.45
                onClicked: browse.open(index)
                contentItem: Item {
                    AppIcon {
                        id: glyph
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.modelData.icon
                        color: AppTheme.onSurfaceVariant
                    }
                    Column {
                        anchors.left: glyph.right
                        anchors.leftMargin: 16
                        anchors.right: chevron.left
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            width: parent.width
                            text: row.modelData.name
                            color: AppTheme.onSurface
                            font.pixelSize: 15
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            visible: text !== ""
                            text: row.modelData.subtitle
                            color: AppTheme.onSurfaceVariant
                            font.pixelSize: 12
                        }
                    }
                    AppIcon {
                        id: chevron
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.modelData.isDir
                        name: "chevron_right"
                        color: AppTheme.onSurfaceVariant
                    }
                }
            }
        }
    }
}
