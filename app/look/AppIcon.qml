pragma ComponentBehavior: Bound
import QtQuick

// A Material icon by its name (e.g. "video_library"), drawn with the Material Icons font's
// ligatures, so it takes the text colour.
Text {
    id: icon

    property string name
    property real size: 24

    text: icon.name
    font.family: "Material Icons"
    font.pixelSize: Math.round(icon.size)
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
    Accessible.ignored: true
}
