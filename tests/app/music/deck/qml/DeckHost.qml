import QtQuick
import Vexalune

// The deck as the player screen places it, with a position clock that counts its calls.
Item {
    id: host
    property bool playing: false
    property bool canSeek: false
    property var spectrum: null
    property var art: null
    property int positionAsked: 0
    property real clock: 0

    NumberAnimation on clock {
        running: host.playing
        from: 0; to: 1; duration: 24000; loops: Animation.Infinite
    }

    MusicDeck {
        objectName: "deck"
        anchors.fill: parent
        songId: "song-1"
        color: "#f06292"
        art: host.art
        playing: host.playing
        spin: host.clock
        spectrum: host.spectrum
        position: function () { host.positionAsked += 1; return host.clock * 24000 }
        progress: 0.35
        canSeek: host.canSeek
    }
}
