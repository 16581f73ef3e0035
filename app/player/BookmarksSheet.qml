pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The bookmarks of a library video: a row that adds one at the position read when the sheet
// opened or last reloaded, then the bookmarks in order, each with its delete button. Choosing a
// bookmark closes the sheet with its position.
Item {
    id: sheet
    objectName: "bookmarksSheet"

    required property PlayerScreenState screen
    required property BookmarksSheet bookmarks

    signal done(var value)

    implicitHeight: column.implicitHeight + 24

    Connections {
        target: sheet.screen
        function onSheetsClosing() { sheet.done(undefined) }
    }

    Flickable {
        anchors.fill: parent
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: parent.width

            PlayerSheetRow {
                objectName: "bookmarkAdd"
                symbol: "bookmark_add"
                text: sheet.bookmarks.addLabel
                onClicked: sheet.bookmarks.addAtPosition()
            }
            Rectangle {
                width: parent.width
                height: 1
                color: Qt.rgba(1, 1, 1, 0.12)
            }
            Text {
                objectName: "noBookmarks"
                visible: sheet.bookmarks.loaded && sheet.bookmarks.rows.length === 0
                text: AppStrings.noBookmarksYet
                color: Qt.rgba(1, 1, 1, 0.6)
                padding: 16
            }
            Repeater {
                model: sheet.bookmarks.rows
                delegate: PlayerSheetRow {
                    id: bookmark
                    required property int index
                    required property var modelData
                    objectName: "bookmark" + index
                    symbol: "bookmark"
                    text: modelData.text
                    onClicked: sheet.done(modelData.ms)
                    ToolButton {
                        objectName: "bookmarkDelete" + bookmark.index
                        focusPolicy: Qt.NoFocus
                        contentItem: AppIcon {
                            name: "delete_outline"
                            size: 20
                            color: Qt.rgba(1, 1, 1, 0.7)
                        }
                        ToolTip.visible: hovered
                        ToolTip.text: AppStrings.deleteTooltip
                        onClicked: sheet.bookmarks.removeAt(bookmark.modelData.ms)
                    }
                }
            }
        }
    }
}
