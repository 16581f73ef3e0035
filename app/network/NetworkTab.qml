pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The network section of the home screen: one scrolling page of five panes (open a stream URL,
// receive files over Wi-Fi, the media servers found on this network, the WebDAV servers, the
// recent streams). The state does the work; this only lays it out.
Item {
    id: tab

    property real topInset: 0
    property var reloadLibrary: null
    readonly property NetworkTabState tabState: tabModel

    NetworkTabState {
        id: tabModel
        onLibraryChanged: if (typeof tab.reloadLibrary === "function") tab.reloadLibrary()
    }

    component Pane: Rectangle {
        id: pane
        default property alias content: paneColumn.data
        width: parent ? parent.width : 0
        height: paneColumn.implicitHeight
        radius: 20
        color: GlassTheme.panel
        border.width: 1
        border.color: GlassTheme.border
        clip: true
        Column {
            id: paneColumn
            width: pane.width
        }
    }

    component SectionHeader: Item {
        id: header
        property string icon
        property string title
        default property alias trailing: trailingSlot.data
        width: parent ? parent.width : 0
        height: 56
        AppIcon {
            id: headerIcon
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            name: header.icon
            color: AppTheme.primary
        }
        Text {
            anchors.left: headerIcon.right
            anchors.leftMargin: 12
            anchors.right: trailingSlot.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: header.title
            color: AppTheme.onSurface
            font.pixelSize: 16
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        Item {
            id: trailingSlot
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: 48
        }
    }

    component Row2: ItemDelegate {
        id: row
        property string glyph
        property bool roundIcon: false
        property string title
        property string subtitle
        default property alias trailing: rowTrailing.data
        width: parent ? parent.width : 0
        height: subtitle !== "" ? 68 : 56
        leftPadding: 16
        rightPadding: 8
        contentItem: Item {
            Rectangle {
                id: avatar
                width: 40
                height: 40
                radius: row.roundIcon ? 20 : 0
                color: row.roundIcon ? AppTheme.primaryContainer : "transparent"
                anchors.verticalCenter: parent.verticalCenter
                AppIcon {
                    anchors.centerIn: parent
                    name: row.glyph
                    color: row.roundIcon ? AppTheme.onPrimaryContainer : AppTheme.onSurfaceVariant
                }
            }
            Column {
                anchors.left: avatar.right
                anchors.leftMargin: 16
                anchors.right: rowTrailing.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: row.title
                    color: AppTheme.onSurface
                    font.pixelSize: 15
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    visible: row.subtitle !== ""
                    text: row.subtitle
                    color: AppTheme.onSurfaceVariant
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Row {
                id: rowTrailing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    component Note: Column {
        id: note
        property string title
        property string message
        width: parent ? parent.width : 0
        topPadding: 4
        bottomPadding: 16
        Text {
            x: 16
            width: note.width - 32
            text: note.title
            color: note.message !== "" ? AppTheme.onSurface : AppTheme.onSurfaceVariant
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Text {
            x: 16
            width: note.width - 32
            visible: note.message !== ""
            text: note.message
            color: AppTheme.onSurfaceVariant
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }

    // What a history row shows while it is swiped away.
    component SwipeBackground: Rectangle {
        color: AppTheme.errorContainer
        AppIcon {
            anchors.centerIn: parent
            name: "delete"
            color: AppTheme.onErrorContainer
        }
    }

    component IconButton: ToolButton {
        id: button
        property string iconName
        property string tip
        contentItem: AppIcon { name: button.iconName; color: AppTheme.onSurfaceVariant }
        ToolTip.visible: hovered
        ToolTip.text: button.tip
        Accessible.name: button.tip
    }

    Flickable {
        id: page
        objectName: "networkPage"
        anchors.fill: parent
        topMargin: tab.topInset + 8
        bottomMargin: 120
        contentHeight: panes.implicitHeight
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}
        // A pull past the top searches again.
        onDragEnded: if (contentY < -topMargin - 72) tabModel.discover()

        Column {
            id: panes
            x: 16
            width: page.width - 32
            spacing: 12

            Pane {
                visible: downloads.visible
                DownloadsStrip { id: downloads }
            }

            Pane {
                Row2 {
                    objectName: "openStreamUrl"
                    glyph: "link"
                    roundIcon: true
                    title: AppStrings.openStreamUrl
                    subtitle: AppStrings.openStreamUrlSubtitle
                    onClicked: tabModel.promptUrl()
                }
            }

            Pane {
                Row2 {
                    objectName: "receiveOverWifi"
                    glyph: "wifi_tethering"
                    roundIcon: true
                    title: AppStrings.networkReceiveOverWifi
                    subtitle: AppStrings.networkReceiveOverWifiSubtitle
                    onClicked: tabModel.openWifiTransfer()
                    AppIcon { name: "chevron_right"; color: AppTheme.onSurfaceVariant; height: 40 }
                }
            }

            Pane {
                objectName: "mediaServersPane"
                SectionHeader {
                    icon: "dns"
                    title: AppStrings.mediaServersHeading
                    BusyIndicator {
                        objectName: "searchingRing"
                        visible: tabModel.searching
                        running: tabModel.searching
                        width: 32
                        height: 32
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    IconButton {
                        objectName: "searchAgain"
                        visible: !tabModel.searching
                        iconName: "refresh"
                        tip: AppStrings.searchAgainTooltip
                        onClicked: tabModel.discover()
                    }
                }
                Note {
                    objectName: "serversNote"
                    visible: tabModel.devices.length === 0
                    title: tabModel.searching ? AppStrings.searchingServers
                           : tabModel.onLan ? AppStrings.noMediaServers : AppStrings.notOnWifi
                    message: tabModel.searching ? ""
                             : tabModel.onLan ? AppStrings.noMediaServersHint : AppStrings.notOnWifiHint
                }
                Repeater {
                    model: tabModel.devices
                    delegate: Row2 {
                        id: deviceRow
                        required property var modelData
                        objectName: "server:" + modelData.name
                        glyph: "dns"
                        title: modelData.name
                        subtitle: modelData.host
                        onClicked: tabModel.openDevice(modelData.udn)
                        IconButton {
                            objectName: "pin:" + deviceRow.modelData.name
                            iconName: deviceRow.modelData.pinned ? "star" : "star_border"
                            tip: deviceRow.modelData.pinned ? AppStrings.unpinAction
                                                            : AppStrings.pinToTopAction
                            onClicked: tabModel.togglePinned(deviceRow.modelData.udn)
                        }
                    }
                }
            }

            Pane {
                objectName: "webDavPane"
                SectionHeader {
                    icon: "cloud"
                    title: AppStrings.webDavHeading
                    IconButton {
                        objectName: "addWebDav"
                        iconName: "add"
                        tip: AppStrings.addWebDavServer
                        onClicked: tabModel.addWebDav()
                    }
                }
                Note {
                    visible: tabModel.webDavServers.length === 0
                    title: AppStrings.noWebDavServers
                }
                Repeater {
                    model: tabModel.webDavServers
                    delegate: Row2 {
                        id: webDavRow
                        required property var modelData
                        objectName: modelData.key
                        glyph: "dns"
                        title: modelData.name
                        subtitle: modelData.url
                        onClicked: tabModel.openWebDav(modelData.url)
                        IconButton {
                            objectName: "remove:" + webDavRow.modelData.key
                            iconName: "close"
                            tip: AppStrings.removeTooltip
                            onClicked: tabModel.removeWebDav(webDavRow.modelData.url)
                        }
                    }
                }
            }

            Pane {
                objectName: "historyPane"
                SectionHeader {
                    icon: "history"
                    title: AppStrings.recentStreams
                    Button {
                        objectName: "clearAll"
                        visible: tabModel.canClear
                        flat: true
                        text: AppStrings.clearAllAction
                        anchors.verticalCenter: parent.verticalCenter
                        onClicked: tabModel.clearStreams()
                    }
                }
                Note {
                    visible: tabModel.streams.length === 0
                    title: AppStrings.noRecentStreams
                }
                Repeater {
                    model: tabModel.streams
                    delegate: SwipeDelegate {
                        id: streamRow
                        required property var modelData
                        objectName: "stream:" + modelData.url
                        width: panes.width
                        height: 68
                        leftPadding: 16
                        rightPadding: 8
                        // Opaque, so the red behind shows only where the row has moved away.
                        background: Rectangle {
                            color: streamRow.hovered ? Qt.tint(GlassTheme.flatPanel, Qt.rgba(
                                       AppTheme.onSurface.r, AppTheme.onSurface.g,
                                       AppTheme.onSurface.b, 0.06)) : GlassTheme.flatPanel
                        }
                        swipe.left: SwipeBackground { height: streamRow.height; width: streamRow.width }
                        swipe.right: SwipeBackground { height: streamRow.height; width: streamRow.width }
                        swipe.onCompleted: tabModel.removeStream(modelData.url)
                        onClicked: tabModel.playStream(modelData.url)
                        onPressAndHold: tabModel.openStreamMenu(modelData.url)
                        contentItem: Item {
                            AppIcon {
                                id: streamIcon
                                anchors.verticalCenter: parent.verticalCenter
                                width: 40
                                name: streamRow.modelData.pinned ? "push_pin"
                                      : streamRow.modelData.isList ? "live_tv" : "play_circle"
                                color: AppTheme.onSurfaceVariant
                            }
                            Column {
                                anchors.left: streamIcon.right
                                anchors.leftMargin: 16
                                anchors.right: more.left
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Text {
                                    width: parent.width
                                    text: streamRow.modelData.title
                                    color: AppTheme.onSurface
                                    font.pixelSize: 15
                                    elide: Text.ElideRight
                                }
                                Text {
                                    width: parent.width
                                    text: streamRow.modelData.subtitle
                                    color: AppTheme.onSurfaceVariant
                                    font.pixelSize: 12
                                    elide: Text.ElideRight
                                }
                            }
                            IconButton {
                                id: more
                                objectName: "more:" + streamRow.modelData.url
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                iconName: "more_vert"
                                tip: AppStrings.moreOptions
                                onClicked: tabModel.openStreamMenu(streamRow.modelData.url)
                            }
                        }
                    }
                }
            }
        }
    }
}
