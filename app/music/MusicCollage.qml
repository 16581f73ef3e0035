pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// A playlist's picture: a queue icon for no songs, the first song's cover for one to three, a
// two-by-two grid of the first four covers from four on.
Item {
    id: collage

    // The ids of the playlist's first songs (up to four).
    property var coverIds: []
    // How many songs the playlist holds in the library.
    property int songCount: 0

    Rectangle {
        anchors.fill: parent
        radius: 8
        visible: collage.songCount === 0
        color: AppTheme.surfaceContainerHighest
        AppIcon {
            anchors.centerIn: parent
            name: "queue_music"
            color: AppTheme.onSurfaceVariant
        }
    }
    SongCover {
        anchors.fill: parent
        visible: collage.songCount > 0 && collage.songCount < 4
        songId: collage.coverIds.length > 0 ? collage.coverIds[0] : ""
        artSize: 160
    }
    Grid {
        anchors.fill: parent
        visible: collage.songCount >= 4
        columns: 2
        Repeater {
            model: collage.songCount >= 4 ? collage.coverIds : []
            delegate: SongCover {
                required property string modelData
                width: collage.width / 2
                height: collage.height / 2
                songId: modelData
                artSize: 96
                radius: 0
            }
        }
    }
}
