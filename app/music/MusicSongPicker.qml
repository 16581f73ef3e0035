pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// Adds songs to a music playlist: a search field over the library's songs that the playlist
// lacks, chosen by taps, and "Add (n)" at the bottom, which adds them all and closes.
Rectangle {
    id: page

    property var result
    property string playlistId

    color: AppTheme.background

    MusicSongPickerState {
        id: picker
        playlistId: page.playlistId
        onCloseRequested: Navigator.pop()
    }

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        color: AppTheme.surface
        z: 1
        ToolButton {
            id: back
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { name: "arrow_back"; color: AppTheme.onSurface }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.back
            onClicked: Navigator.pop()
        }
        TextField {
            objectName: "pickerSearch"
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: AppStrings.searchSongsHint
            background: null
            font.pixelSize: 18
            onTextEdited: picker.query = text
        }
    }

    EmptyState {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: addBar.top
        visible: picker.count === 0
        icon: picker.candidateCount === 0 ? "playlist_add_check" : "search_off"
        title: picker.candidateCount === 0 ? AppStrings.everySongInPlaylist : AppStrings.noResults
    }

    ListView {
        objectName: "pickerList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: addBar.top
        visible: picker.count > 0
        clip: true
        model: picker
        ScrollBar.vertical: ScrollBar { }
        delegate: Item {
            id: row
            required property int index
            required property string songId
            required property string title
            required property string subtitle
            required property bool chosen
            objectName: "pickerRow:" + row.title
            width: ListView.view.width
            height: 64
            MouseArea {
                anchors.fill: parent
                onClicked: picker.toggle(row.index)
            }
            SongCover {
                id: cover
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                height: 48
                songId: row.songId
                artSize: 160
            }
            Column {
                anchors.left: cover.right
                anchors.leftMargin: 16
                anchors.right: mark.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    width: parent.width
                    text: row.title
                    elide: Text.ElideRight
                    color: AppTheme.onSurface
                    font.pixelSize: 16
                }
                Text {
                    width: parent.width
                    text: row.subtitle
                    elide: Text.ElideRight
                    color: AppTheme.onSurfaceVariant
                    font.pixelSize: 13
                }
            }
            AppIcon {
                id: mark
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                name: row.chosen ? "check_circle" : "radio_button_unchecked"
                color: row.chosen ? AppTheme.primary : AppTheme.onSurfaceVariant
            }
        }
    }

    Item {
        id: addBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 72
        Button {
            objectName: "pickerAdd"
            anchors.fill: parent
            anchors.margins: 12
            highlighted: true
            enabled: picker.chosenCount > 0
            text: AppStrings.addSelected(picker.chosenCount)
            onClicked: picker.add()
        }
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: page.StackView.status === StackView.Active
        onActivated: Navigator.pop()
    }
}
