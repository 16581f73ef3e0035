pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The video player page that playItems opens with its PlayerRoute. A placeholder until the
// player screen is built: it shows the chosen item's title and closes with Escape or the back
// button.
Rectangle {
    id: page

    property PlayerRoute route: null
    property var result

    color: "black"

    Text {
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideMiddle
        text: page.route ? page.route.titleAt(page.route.startIndex) : ""
        color: "white"
        font.pixelSize: 20
    }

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
