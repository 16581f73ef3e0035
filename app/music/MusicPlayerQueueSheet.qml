import QtQuick
import QtQuick.Controls
import Vexalune

// The music player's queue sheet: opens with the song before the current one at its top; a
// header ("Queue  •  n", "Save as playlist") that scrolls with the rows; one row per queue entry
// (the playing bars or its place, title, artist and length, a drag handle). Tapping a row plays
// it; dragging the handle moves the row, and the others make room as it goes; swiping a row
// sideways removes that one entry. Follows the queue while it shows; answers "save" for "Save as
// playlist" (the screen asks for the name once the sheet has gone).
Item {
    id: sheet
    objectName: "musicQueueSheet"

    required property MusicPlayerScreenState screen

    signal done(var value)

    // The screen's state may go before the sheet does (music stopping closes both).
    readonly property color accent: screen ? screen.theme.primary : "transparent"
    readonly property int rowHeight: 68
    readonly property int headerHeight: 48
    // The row being dragged by its handle, how far, and where it would be dropped.
    property int dragFrom: -1
    property real dragY: 0
    readonly property int dragInsertion: dragFrom < 0 ? -1
        : screen.queueDropInsertion(dragFrom, dragY, list.count)

    implicitHeight: headerHeight + list.count * rowHeight + 16

    Connections {
        target: sheet.screen
        function onSheetsClosing() { sheet.done(undefined) }
    }

    // Where a row not being dragged stands while another is: one row up or down to make room.
    function shiftOf(index) {
        if (dragFrom < 0 || index === dragFrom) {
            return 0;
        }
        const target = dragInsertion > dragFrom ? dragInsertion - 1 : dragInsertion;
        if (dragFrom < index && index <= target) {
            return -rowHeight;
        }
        if (target <= index && index < dragFrom) {
            return rowHeight;
        }
        return 0;
    }

    ListView {
        id: list
        objectName: "queueList"
        anchors.fill: parent
        anchors.bottomMargin: 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: sheet.dragFrom < 0
        model: MusicQueueModel {}
        ScrollBar.vertical: ScrollBar {}

        Component.onCompleted: Qt.callLater(list.scrollToStart)
        function scrollToStart() {
            // From the very top (the header's), down by the offset, at most to the end.
            list.positionViewAtBeginning();
            const top = list.contentY;
            const last = top + Math.max(0, list.contentHeight - list.height);
            list.contentY = Math.min(top + sheet.screen.queueInitialOffset(NowPlaying.index), last);
        }

        header: Item {
            objectName: "queueHeader"
            width: list.width
            height: sheet.headerHeight
            Text {
                objectName: "queueHeading"
                anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
                text: AppStrings.queueHeading(list.count)
                color: "white"
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            Rectangle {
                objectName: "saveQueue"
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                width: saveRow.implicitWidth + 24
                height: 36
                radius: 18
                color: saveTap.pressed ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
                Row {
                    id: saveRow
                    anchors.centerIn: parent
                    spacing: 6
                    AppIcon { name: "playlist_add"; size: 20; color: sheet.accent }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: AppStrings.saveAsPlaylist
                        color: sheet.accent
                        font.weight: Font.Medium
                    }
                }
                TapHandler {
                    id: saveTap
                    onTapped: sheet.done("save")
                }
            }
        }

        delegate: Item {
            id: entry
            required property int index
            required property string title
            required property string artist
            required property double duration
            required property bool current

            objectName: "queueRow" + index
            width: ListView.view.width
            height: sheet.rowHeight
            z: sheet.dragFrom === index ? 2 : 1

            // The red under a row swiped sideways.
            Rectangle {
                anchors.fill: parent
                visible: row.x !== 0
                color: Qt.rgba(0.8, 0.1, 0.1, 0.45)
                AppIcon {
                    anchors { verticalCenter: parent.verticalCenter; right: parent.right; rightMargin: 24 }
                    name: "delete"
                    color: "white"
                }
            }

            PlayerSheetRow {
                id: row
                width: parent.width
                height: parent.height
                y: sheet.dragFrom === entry.index ? sheet.dragY : sheet.shiftOf(entry.index)
                Behavior on y { enabled: sheet.dragFrom !== entry.index; NumberAnimation { duration: 120 } }
                dense: true
                accent: sheet.accent
                selected: entry.current
                symbol: entry.current ? "equalizer" : ""
                leading: String(entry.index + 1)
                text: entry.title
                subtitle: sheet.screen.queueRowSubtitle(entry.artist, entry.duration)
                onClicked: {
                    sheet.screen.jumpToRow(entry.index);
                    sheet.done(null);
                }
                // Room for the handle laid over the row's end.
                Item { width: 40; height: 1 }
            }

            // A sideways swipe of the row takes its entry out.
            DragHandler {
                id: swipe
                target: row
                objectName: "queueSwipe"
                yAxis.enabled: false
                enabled: sheet.dragFrom < 0
                onActiveChanged: {
                    if (active) {
                        return;
                    }
                    if (Math.abs(row.x) > row.width * 0.4) {
                        sheet.screen.removeQueueRow(entry.index);
                    }
                    row.x = 0;
                }
            }

            // The handle: a press and drag moves the row at once.
            MouseArea {
                objectName: "queueHandle"
                anchors { right: row.right; top: row.top; bottom: row.bottom }
                width: 56
                preventStealing: true
                cursorShape: Qt.SizeVerCursor
                property real startY: 0
                onPressed: (mouse) => {
                    startY = mapToItem(list, mouse.x, mouse.y).y;
                    sheet.dragY = 0;
                    sheet.dragFrom = entry.index;
                }
                onPositionChanged: (mouse) => {
                    if (pressed) {
                        sheet.dragY = mapToItem(list, mouse.x, mouse.y).y - startY;
                    }
                }
                onReleased: {
                    const from = sheet.dragFrom;
                    const insertion = sheet.dragInsertion;
                    sheet.dragFrom = -1;
                    sheet.dragY = 0;
                    if (from >= 0) {
                        sheet.screen.dropQueueRow(from, insertion);
                    }
                }
                onCanceled: {
                    sheet.dragFrom = -1;
                    sheet.dragY = 0;
                }
                AppIcon {
                    anchors.centerIn: parent
                    name: "drag_handle"
                    color: Qt.rgba(1, 1, 1, 0.6)
                }
            }
        }
    }
}
