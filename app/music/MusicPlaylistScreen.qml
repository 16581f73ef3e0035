pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQml.Models
import Vexalune

// One music playlist: its songs, moved by dragging their handle (each step moves the row on
// screen, the drop stores the order), each with the song menu and "Remove from playlist";
// "Add songs" opens the picker. An empty or vanished playlist shows its empty page.
Item {
    id: page

    property var result
    property string playlistId

    function maybePop(): bool {
        return !screenState.handleBack();
    }

    MusicPlaylistScreenState {
        id: screenState
        playlistId: page.playlistId
    }

    // The row a drag began at, -1 while no drag runs.
    property int dragFrom: -1

    MusicScreenFrame {
        anchors.fill: parent
        screenState: screenState
        active: page.StackView.status === StackView.Active
        title: screenState.name
        inPlaylist: true
        actions: ToolButton {
            objectName: "addSongs"
            contentItem: AppIcon { name: "add"; color: AppTheme.onSurface }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.addSongs
            onClicked: screenState.addSongs()
        }

        EmptyState {
            anchors.fill: parent
            visible: screenState.songs.count === 0
            icon: "queue_music"
            title: AppStrings.noSongsInPlaylistYet
            actionLabel: AppStrings.addSongs
            action: function() { screenState.addSongs(); }
        }

        Row {
            id: playBar
            visible: screenState.songs.count > 0
            x: 16
            height: visible ? 56 : 0
            spacing: 12
            readonly property real buttonWidth: (parent.width - 32 - spacing) / 2
            Button {
                objectName: "playAll"
                width: parent.buttonWidth
                anchors.verticalCenter: parent.verticalCenter
                highlighted: true
                text: AppStrings.playAllTooltip
                onClicked: screenState.songs.playAll()
            }
            Button {
                objectName: "shuffleAll"
                width: parent.buttonWidth
                anchors.verticalCenter: parent.verticalCenter
                flat: true
                text: AppStrings.shuffle
                onClicked: screenState.songs.shuffleAll()
            }
        }

        ListView {
            id: list
            objectName: "musicPlaylistSongs"
            anchors.top: playBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: screenState.songs.count > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }

            model: DelegateModel {
                model: screenState.songs
                delegate: DropArea {
                    id: slot

                    required property int index
                    required property string songId
                    required property string title
                    required property string subtitle
                    required property bool favorite
                    required property bool selected
                    required property bool current
                    required property bool playing
                    required property bool editable

                    width: list.width
                    height: 64
                    objectName: "playlistSong:" + slot.title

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

                        SongRow {
                            id: songRow
                            width: parent.width - (handleItem.visible ? 48 : 0)
                            index: slot.index
                            songId: slot.songId
                            title: slot.title
                            subtitle: slot.subtitle
                            favorite: slot.favorite
                            selected: slot.selected
                            current: slot.current
                            playing: slot.playing
                            editable: slot.editable
                            selecting: screenState.selection.active
                            onTapped: screenState.songs.tap(slot.index)
                            onLongPressed: screenState.songs.longPress(slot.index)
                            onMenuRequested: (at) => songMenu.openAt(at, slot.index, slot.favorite,
                                                                     slot.editable)
                        }

                        Item {
                            id: handleItem
                            objectName: "dragHandle:" + slot.index
                            visible: !screenState.selection.active
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            width: 40
                            height: 40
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
                                        // The gap counted before the row was lifted out.
                                        const gap = slot.index > page.dragFrom ? slot.index + 1
                                                                                : slot.index;
                                        screenState.drop(page.dragFrom, gap);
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

    SongMenu {
        id: songMenu
        songs: screenState.songs
        inPlaylist: true
        onRemoveRequested: (row) => screenState.removeAt(row)
    }
}
