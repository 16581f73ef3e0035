import QtQuick
import QtQuick.Controls
import Vexalune

// Sheet content with a plain button and text in its scope's colours.
Column {
    objectName: "darkSheetBody"
    signal done(var value)
    width: 640
    padding: 24
    Text {
        objectName: "sheetTitle"
        text: "Audio track"
        color: ThemeScope.scheme.onSurface
    }
    Button {
        objectName: "sheetButton"
        text: "Track 2"
        onClicked: parent.done(2)
    }
}
