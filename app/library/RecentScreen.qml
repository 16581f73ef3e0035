pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The page of the recent videos, opened from the home screen with its route. A placeholder until the
// page is built: its title and a way back (the back button, Escape).
Rectangle {
    id: page

    property var result
    property RecentRoute route: null

    color: AppTheme.background

    ToolButton {
        id: back
        x: 8
        y: 8
        contentItem: AppIcon { name: "arrow_back"; color: AppTheme.onSurface }
        ToolTip.visible: hovered
        ToolTip.text: AppStrings.back
        onClicked: Navigator.pop()
    }

    Text {
        anchors.left: back.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: back.verticalCenter
        text: AppStrings.recentTooltip
        color: AppTheme.onSurface
        font.pixelSize: 22
        elide: Text.ElideRight
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: page.StackView.status === StackView.Active
        onActivated: Navigator.pop()
    }
}
