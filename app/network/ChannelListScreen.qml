pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The channels of an IPTV list: the title with the channel count, or the search field; a strip of
// group chips when the list has two groups or more; the rows with their logos. A tap plays the
// shown channels from the tapped one. Back closes the search first.
Rectangle {
    id: page

    // A ChannelListRoute from the network tab.
    property var route
    property var result
    property bool searching: false
    readonly property ChannelListScreenState screenState: channels

    color: AppTheme.background

    ChannelListScreenState {
        id: channels
        route: page.route
    }

    function setSearching(on) {
        searching = on;
        if (!on) {
            searchField.text = "";
            channels.setQuery("");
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
            objectName: "channelsBack"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { name: "arrow_back"; color: AppTheme.onSurface }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.back
            onClicked: Navigator.pop()
        }
        Column {
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.right: searchButton.left
            anchors.verticalCenter: parent.verticalCenter
            visible: !page.searching
            Text {
                width: parent.width
                text: channels.title
                color: AppTheme.onSurface
                font.pixelSize: 20
                elide: Text.ElideRight
            }
            Text {
                objectName: "channelCount"
                visible: !channels.loading && !channels.failed
                text: AppStrings.channelCount(channels.channelCount)
                color: AppTheme.onSurfaceVariant
                font.pixelSize: 12
            }
        }
        TextField {
            id: searchField
            objectName: "channelSearchField"
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.right: searchButton.left
            anchors.verticalCenter: parent.verticalCenter
            visible: page.searching
            placeholderText: AppStrings.searchChannelsHint
            background: null
            onTextChanged: channels.setQuery(text)
            onVisibleChanged: if (visible) forceActiveFocus()
        }
        ToolButton {
            id: searchButton
            objectName: "channelSearch"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon {
                name: page.searching ? "close" : "search"
                color: AppTheme.onSurface
            }
            ToolTip.visible: hovered
            ToolTip.text: page.searching ? AppStrings.cancelAction : AppStrings.searchTooltip
            onClicked: page.setSearching(!page.searching)
        }
    }

    ListView {
        id: chips
        objectName: "groupChips"
        anchors.top: appBar.bottom
        width: parent.width
        height: visible ? 52 : 0
        visible: channels.groups.length >= 2
        orientation: ListView.Horizontal
        spacing: 8
        leftMargin: 16
        rightMargin: 16
        clip: true
        model: [""].concat(channels.groups)
        delegate: Button {
            id: chip
            required property string modelData
            objectName: "chip:" + (modelData === "" ? "All" : modelData)
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            text: modelData === "" ? AppStrings.allChannels : modelData
            checkable: true
            checked: channels.group === modelData
            flat: !checked
            onClicked: channels.selectGroup(modelData)
        }
    }

    Item {
        anchors.top: chips.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            anchors.centerIn: parent
            running: channels.loading
            visible: channels.loading
        }
        EmptyState {
            objectName: "channelsFailed"
            anchors.fill: parent
            visible: !channels.loading && channels.failed
            icon: "cloud_off"
            title: AppStrings.couldntLoad
            message: AppStrings.checkLinkConnection
            actionLabel: AppStrings.tryAgain
            action: function() { channels.load(); }
        }
        EmptyState {
            objectName: "channelsEmpty"
            anchors.fill: parent
            visible: !channels.loading && !channels.failed && list.count === 0
            icon: channels.channelCount === 0 ? "tv" : "search_off"
            title: channels.channelCount === 0 ? AppStrings.noChannels : AppStrings.noResults
        }
        ListView {
            id: list
            objectName: "channelList"
            anchors.fill: parent
            visible: !channels.loading && !channels.failed && count > 0
            clip: true
            model: channels.rows
            bottomMargin: 24
            ScrollBar.vertical: ScrollBar {}
            // Pulled past the top: fetch the list again.
            onDragEnded: if (contentY < -72) channels.load()
            delegate: ItemDelegate {
                id: row
                required property int index
                required property string name
                required property string subtitle
                required property string logo
                objectName: "channel:" + name
                width: list.width
                height: 64
                leftPadding: 16
                onClicked: channels.play(index)
                contentItem: Item {
                    Item {
                        id: leading
                        width: 48
                        height: 40
                        anchors.verticalCenter: parent.verticalCenter
                        Image {
                            id: logoImage
                            anchors.fill: parent
                            visible: status === Image.Ready
                            source: row.logo
                            sourceSize.width: 132
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                        }
                        AppIcon {
                            anchors.centerIn: parent
                            visible: !logoImage.visible
                            name: "tv"
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                    Column {
                        anchors.left: leading.right
                        anchors.leftMargin: 16
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            width: parent.width
                            text: row.name
                            color: AppTheme.onSurface
                            font.pixelSize: 15
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            visible: text !== ""
                            text: row.subtitle
                            color: AppTheme.onSurfaceVariant
                            font.pixelSize: 12
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }
}
