pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The settings page. A placeholder until the settings screens are built: "Folders on this PC"
// (on the desktop), and it closes with Escape or the back button.
Rectangle {
    id: page

    property var result

    color: AppTheme.background

    ItemDelegate {
        objectName: "foldersOnThisPc"
        y: 72
        width: parent.width
        visible: LibraryPages.desktop
        text: AppStrings.foldersOnThisPc
        onClicked: LibraryPages.openDesktopFolders()
    }

    ToolButton {
        x: 8
        y: 8
        contentItem: AppIcon { name: "arrow_back"; color: AppTheme.onSurface }
        onClicked: Navigator.pop()
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: page.StackView.status === StackView.Active
        onActivated: Navigator.pop()
    }
}
