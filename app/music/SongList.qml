pragma ComponentBehavior: Bound
import QtQml
import QtQuick
import QtQuick.Controls
import Vexalune

// A list of songs: an optional header, the play bar ("Play all" and "Shuffle") while the list
// has songs, then the rows, headed by their section where the list has sections. The song menu
// opens at a row's button; pull-to-refresh where the list offers it.
Item {
    id: list

    required property SongListModel songs
    property bool selecting: false
    property bool sectioned: false
    property bool refreshable: false
    property Component extraHeader: null
    // While false, the header and the play bar are not made yet and their room is kept (the
    // header's as `extraHeaderRoom`), so the rows stand where they will stay, and the rows'
    // covers are not asked for: a section that wants its rows drawn first makes them a frame
    // later.
    property bool decorated: true
    property real extraHeaderRoom: 0
    property real bottomInset: 0
    // A playlist's list: the menu offers "Remove from playlist".
    property bool inPlaylist: false
    readonly property ListView view: view

    signal refreshRequested()
    signal removeRequested(int row)

    objectName: "songList"

    // The header and the play bar stay above the rows (a view's own header made while the view
    // completes is refused by this Qt).
    Column {
        id: top
        width: parent.width

        Item {
            width: parent.width
            height: list.decorated || list.extraHeader === null ? 0 : list.extraHeaderRoom
        }
        Loader {
            width: parent.width
            active: list.extraHeader !== null && list.decorated
            sourceComponent: list.extraHeader
        }

        // Made once decorated (a repeater of none or one: Qt 6.4's Loader refuses to make a bound
        // component).
        Item {
            visible: list.songs.count > 0
            width: parent.width
            height: visible ? 56 : 0
            Repeater {
                model: list.decorated ? 1 : 0
                Row {
                    height: 56
                    x: 16
                    spacing: 12
                    readonly property real buttonWidth: (list.width - 32 - spacing) / 2

                    Button {
                        objectName: "playAll"
                        width: parent.buttonWidth
                        anchors.verticalCenter: parent.verticalCenter
                        highlighted: true
                        text: AppStrings.playAllTooltip
                        onClicked: list.songs.playAll()
                    }
                    Button {
                        objectName: "shuffleAll"
                        width: parent.buttonWidth
                        anchors.verticalCenter: parent.verticalCenter
                        flat: true
                        text: AppStrings.shuffle
                        onClicked: list.songs.shuffleAll()
                    }
                }
            }
        }
    }

    ListView {
        id: view
        anchors.top: top.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        model: list.songs
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        reuseItems: true
        bottomMargin: list.bottomInset
        ScrollBar.vertical: ScrollBar { }
        onDragEnded: if (list.refreshable && verticalOvershoot < -64) list.refreshRequested()

        section.property: list.sectioned ? "section" : ""
        section.delegate: Text {
            required property string section
            width: view.width
            leftPadding: 16
            topPadding: 12
            bottomPadding: 4
            text: section
            color: AppTheme.primary
            font.pixelSize: 14
            font.weight: Font.Medium
            elide: Text.ElideRight
        }

        delegate: SongRow {
            width: view.width
            selecting: list.selecting
            coverDeferred: !list.decorated
            onTapped: list.songs.tap(index)
            onLongPressed: list.songs.longPress(index)
            onMenuRequested: (at) => {
                songMenu.active = true;
                (songMenu.object as SongMenu).openAt(at, index, favorite, editable);
            }
        }
    }

    // Made when it first opens.
    Instantiator {
        id: songMenu
        active: false
        SongMenu {
            songs: list.songs
            inPlaylist: list.inPlaylist
            onRemoveRequested: (row) => list.removeRequested(row)
        }
    }
}
