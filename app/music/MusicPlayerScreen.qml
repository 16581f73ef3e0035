pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The music player page that playItems opens after starting music. A placeholder until the
// music screens are built: it closes with Escape or the back button.
Rectangle {
    id: page

    property var result

    color: "black"


    ToolButton {
        x: 8
        y: 8
        contentItem: AppIcon { name: "arrow_back"; color: "white" }
        onClicked: Navigator.pop()
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: page.StackView.status === StackView.Active
        onActivated: Navigator.pop()
    }
}
