import QtQuick
import Vexalune

// The lyrics pane alone on a dark ground, for its view tests; the test sets its inputs.
Rectangle {
    width: 400
    height: 420
    color: "#202020"

    LyricsView {
        objectName: "lyricsView"
        anchors.fill: parent
        accent: "#ff8000"
    }
}
