import QtQuick
import QtQuick.Controls
import Vexalune

// Sheet content with the texts a sheet holds: a title, rows, a muted line and a button, in the
// colours of its scope.
Column {
    objectName: "contrastBody"
    signal done(var value)
    width: 640
    padding: 24
    spacing: 12
    Text {
        text: "Sleep timer"
        color: ThemeScope.scheme.onSurface
        font.pixelSize: 18
        font.weight: Font.DemiBold
    }
    Repeater {
        model: ["Off", "15 minutes", "When this video ends"]
        delegate: Text {
            required property string modelData
            text: modelData
            color: ThemeScope.scheme.onSurface
            font.pixelSize: 15
        }
    }
    Text {
        text: "Stops playback at the chosen time"
        color: ThemeScope.scheme.onSurfaceVariant
        font.pixelSize: 12
    }
    Button {
        text: "Reset"
    }
}
