pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQml.Models
import Vexalune

// The page of one video playlist, opened from the Playlists tab with its route: the name with
// "Shuffle" and "Play all", then the videos as list rows that move by dragging their handle (each
// step moves the row on screen, the drop stores the order), each with a button that takes it out
// of the playlist. Closes itself when the playlist no longer exists.
Rectangle {
    id: page

    property var result
    property PlaylistRoute route: null
    readonly property PlaylistScreenState screen: screenState

    color: AppTheme.background

    PlaylistScreenState {
        id: screenState
        route: page.route
        onCloseRequested: page.leave()
    }

    // The playlist is gone: leave once the page is shown (a pop during the push is not taken).
    property bool leaving: false
    function leave() {
        if (page.StackView.status === StackView.Active)
            Navigator.pop();
        else
            page.leaving = true;
    }
    StackView.onActivated: if (page.leaving) Navigator.pop()

    // The row index a drag began at, -1 while no drag runs.
    property int dragFrom: -1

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
            anchors.right: actions.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: screenState.name
            color: AppTheme.onSurface
            font.pixelSize: 22
            elide: Text.ElideRight
        }

        Row {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            ToolButton {
                objectName: "shuffleButton"
                enabled: screenState.videos.count > 0
                contentItem: AppIcon {
                    name: "shuffle"
                    color: AppTheme.onSurface
                    opacity: parent.enabled ? 1 : 0.38
                }
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.shuffle
                onClicked: screenState.play(0, true)
            }
            ToolButton {
                objectName: "playAllButton"
                enabled: screenState.videos.count > 0
                contentItem: AppIcon {
                    name: "play_arrow"
                    color: AppTheme.onSurface
                    opacity: parent.enabled ? 1 : 0.38
                }
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.playAllTooltip
                onClicked: screenState.play(0, false)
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
        width: Math.min(parent.width - 48, 480)
        visible: !screenState.loading && screenState.videos.count === 0
        text: AppStrings.playlistEmpty
        color: AppTheme.onSurfaceVariant
        font.pixelSize: 15
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    ListView {
        id: list
        objectName: "playlistList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !screenState.loading && screenState.videos.count > 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        model: DelegateModel {
            model: screenState.videos
            delegate: DropArea {
                id: slot

                required property int index
                required property string assetId
                required property string title
                required property string thumbnailKey
                required property string lengthText
                required property string description
                required property string heroTag

                width: list.width
                height: tile.implicitHeight
                objectName: "playlistEntry:" + slot.title

                // A dragged row passing over this one takes its place at once.
                onEntered: (drag) => {
                    const from = drag.source.slotIndex;
                    if (from !== undefined && from !== slot.index)
                        screenState.dragMove(from, slot.index);
                }

                Item {
                    id: content
                    readonly property int slotIndex: slot.index
                    width: slot.width
                    height: slot.height
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.verticalCenter: parent.verticalCenter

                    Drag.active: handle.drag.active
                    Drag.source: content
                    Drag.hotSpot.x: width / 2
                    Drag.hotSpot.y: height / 2

                    states: State {
                        when: handle.drag.active
                        ParentChange { target: content; parent: list }
                        AnchorChanges {
                            target: content
                            anchors.horizontalCenter: undefined
                            anchors.verticalCenter: undefined
                        }
                        PropertyChanges { target: content; z: 2; opacity: 0.9 }
                    }

                    Rectangle {
                        anchors.fill: parent
                        visible: handle.drag.active
                        color: AppTheme.surfaceContainerHigh
                        radius: 8
                    }

                    VideoListTile {
                        id: tile
                        // The buttons at the end lie over the tile's end.
                        width: parent.width - 96
                        height: parent.height
                        index: slot.index
                        title: slot.title
                        thumbnailKey: slot.thumbnailKey
                        lengthText: slot.lengthText
                        progress: -1
                        watched: false
                        barFraction: 0
                        isNew: false
                        description: slot.description
                        favorite: false
                        selected: false
                        heroTag: slot.heroTag
                        showStar: false
                        onTapped: screenState.play(slot.index, false)
                    }

                    Row {
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4

                        ToolButton {
                            objectName: "removeFromPlaylist"
                            anchors.verticalCenter: parent.verticalCenter
                            contentItem: AppIcon {
                                name: "close"
                                size: 20
                                color: AppTheme.onSurfaceVariant
                            }
                            ToolTip.visible: hovered
                            ToolTip.text: AppStrings.removeFromPlaylist
                            onClicked: screenState.remove(slot.index)
                        }

                        Item {
                            objectName: "dragHandle"
                            width: 40
                            height: 40
                            anchors.verticalCenter: parent.verticalCenter
                            AppIcon {
                                anchors.centerIn: parent
                                name: "drag_indicator"
                                color: AppTheme.onSurfaceVariant
                            }
                            MouseArea {
                                id: handle
                                anchors.fill: parent
                                cursorShape: drag.active ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                                drag.target: content
                                drag.axis: Drag.YAxis
                                onPressed: page.dragFrom = slot.index
                                onReleased: {
                                    if (page.dragFrom >= 0 && page.dragFrom !== slot.index) {
                                        // The drop index counted before the row was lifted out.
                                        const at = slot.index > page.dragFrom ? slot.index + 1
                                                                               : slot.index;
                                        screenState.reorder(page.dragFrom, at);
                                    }
                                    page.dragFrom = -1;
                                }
                            }
                        }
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
