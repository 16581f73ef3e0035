import QtQuick
import Vexalune

// The "record" look of the music player: the turning record with the artwork in the middle of
// the ring of bars, the progress track with its knob, and the halo that pulses with the low
// bands. A tap or drag on the ring seeks, a tap on the record plays or pauses.
Item {
    id: root

    property var art: null              // the artwork's bytes, or null
    property string songId: ""
    property color color: "#8ab4f8"
    property bool playing: false
    property real spin: 0               // the record's turn, 0..1 a cycle
    property var spectrum: null         // an AudioSpectrum, or null
    property var position: null         // function () -> the playback position in milliseconds
    property real progress: 0           // 0..1 shown as played
    property bool canSeek: false

    signal scrub(real fraction)
    signal seek(real fraction)
    signal scrubEnd()
    signal togglePlay()

    readonly property alias frame: state.frame
    readonly property alias ticking: state.ticking

    MusicDeckState {
        id: state
        anchors.fill: parent
        songId: root.songId
        playing: root.playing
        spin: root.spin
        spectrum: root.spectrum
        position: root.position
        canSeek: root.canSeek
        onScrub: (fraction) => root.scrub(fraction)
        onSeek: (fraction) => root.seek(fraction)
        onScrubEnd: root.scrubEnd()
        onTogglePlay: root.togglePlay()
    }

    FrameAnimation {
        running: state.ticking && root.visible
        onTriggered: state.tick(frameTime)
    }

    MusicRecordLayer {
        part: MusicRecordLayer.Halo
        anchors.centerIn: parent
        width: Math.min(root.width, root.height) * 0.64 + 2 * 42
        height: width
        color: root.color
        opacity: 0.5 * state.pulse
        visible: state.pulse > 0.001
        scale: 1 + 0.06 * state.pulse
    }

    MusicWaveRing {
        anchors.fill: parent
        deck: state
        progress: root.progress
        color: root.color
    }

    Item {
        id: record
        readonly property real side: Math.min(root.width, root.height) * 0.64
        width: side
        height: side
        anchors.centerIn: parent
        scale: root.playing ? 1.0 : 0.92
        Behavior on scale {
            NumberAnimation { duration: 350; easing.type: Easing.OutBack; easing.overshoot: 1.2 }
        }

        Item {
            anchors.fill: parent
            scale: 1 + 0.045 * state.pulse

            MusicRecordLayer {
                part: MusicRecordLayer.Glow
                anchors.centerIn: parent
                width: record.side + 2 * 46
                height: width
                color: root.color
            }
            MusicRecordLayer {
                part: MusicRecordLayer.Disc
                anchors.fill: parent
                art: root.art ? root.art : new ArrayBuffer(0)
                color: root.color
                rotation: root.spin * 360
            }
            MusicRecordLayer {
                part: MusicRecordLayer.Sheen
                anchors.fill: parent
            }
        }
    }
}
