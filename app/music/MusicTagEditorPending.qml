pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// What "Edit tags" opens until the tag editor is part of the program: a page that says so.
Rectangle {
    id: page

    property var result

    color: AppTheme.background

    ToolButton {
        x: 8
        y: 8
        contentItem: AppIcon { name: "arrow_back"; color: AppTheme.onSurface }
        ToolTip.visible: hovered
        ToolTip.text: AppStrings.back
        onClicked: Navigator.pop()
    }
    EmptyState {
        anchors.fill: parent
        anchors.topMargin: 64
        icon: "edit_off"
        title: AppStrings.tagEditorComing
    }
    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: page.StackView.status === StackView.Active
        onActivated: Navigator.pop()
    }
}
