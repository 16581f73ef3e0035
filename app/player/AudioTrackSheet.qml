pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The audio-track sheet: a heading and one entry per audio track (the automatic one included),
// the selected one marked. Choosing an entry closes the sheet with its track id.
Item {
    id: sheet
    objectName: "audioTrackSheet"

    required property AudioTrackSheetModel model
    signal done(var value)

    implicitWidth: 640
    implicitHeight: heading.implicitHeight + 16 + list.contentHeight + 24

    Connections {
        target: sheet.model
        function onDismissRequested() { sheet.done(undefined) }
    }

    Text {
        id: heading
        x: 20
        y: 16
        text: AppStrings.audioTrack
        color: Qt.rgba(1, 1, 1, 0.7)
        font.pixelSize: 13
    }

    ListView {
        id: list
        anchors { left: parent.left; right: parent.right; top: heading.bottom; bottom: parent.bottom }
        anchors.topMargin: 8
        anchors.bottomMargin: 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: sheet.model.entries
        ScrollBar.vertical: ScrollBar {}
        delegate: TrackSheetRow {
            required property var modelData
            objectName: "audioEntry_" + modelData.value
            label: modelData.label
            marked: modelData.marked
            onClicked: sheet.done(modelData.value)
        }
    }
}
