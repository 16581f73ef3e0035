import QtQuick
import Vexalune

// The deck as the player screen places it, at 440 px, with a spectrum and a position clock.
Item {
    id: host
    width: 440
    height: 440
    property bool playing: false
    property var spectrum: null
    property real clock: 0

    NumberAnimation on clock {
        running: host.playing
        from: 0; to: 1; duration: 24000; loops: Animation.Infinite
    }

    MusicDeck {
        objectName: "deck"
        anchors.fill: parent
        songId: "bench-song"
        color: "#f06292"
        playing: host.playing
        spin: host.clock
        spectrum: host.spectrum
        position: function () { return host.clock * 24000 }
        progress: host.clock
        canSeek: true
    }
}
