pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// The cover of a song at an art size: a box in the surface's colour with the placeholder icon
// centred (half the shorter side, at most 48).
Item {
    id: cover

    property string songId
    property int artSize: 160
    property real radius: 8
    property string placeholder: "music_note"
    property bool round: false

    Rectangle {
        anchors.fill: parent
        radius: cover.round ? width / 2 : cover.radius
        color: AppTheme.surfaceContainerHighest

        AppIcon {
            anchors.centerIn: parent
            name: cover.placeholder
            size: Math.min(48, Math.min(cover.width, cover.height) / 2)
            color: AppTheme.onSurfaceVariant
        }
    }
}
