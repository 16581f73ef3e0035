pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The page of hidden folders: a progress indicator until the first load, then "No hidden
// folders" or one row per folder (folder icon, name, "Show"). Back button and Escape close it.
Rectangle {
    id: page

    property var result
    readonly property HiddenFoldersScreenState screenState: screen

    color: AppTheme.background

    HiddenFoldersScreenState { id: screen }

    ToolButton {
        id: back
        objectName: "hiddenFoldersBack"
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
        anchors.verticalCenter: back.verticalCenter
        text: AppStrings.hiddenFoldersTitle
        color: AppTheme.onSurface
        font.pixelSize: 22
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: screen.loading
        visible: screen.loading
    }

    Text {
        objectName: "noHiddenFolders"
        anchors.centerIn: parent
        visible: !screen.loading && screen.folders.length === 0
        text: AppStrings.noHiddenFolders
        color: AppTheme.onSurfaceVariant
        font.pixelSize: 16
    }

    ListView {
        anchors.top: back.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !screen.loading
        clip: true
        model: screen.folders

        delegate: Item {
            id: row
            required property var modelData
            width: ListView.view.width
            height: 56

            AppIcon {
                id: icon
                anchors.left: parent.left
                anchors.leftMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                name: "folder"
                color: AppTheme.onSurfaceVariant
            }
            Text {
                anchors.left: icon.right
                anchors.leftMargin: 16
                anchors.right: showButton.left
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.name
                color: AppTheme.onSurface
                font.pixelSize: 16
                elide: Text.ElideMiddle
            }
            Button {
                id: showButton
                objectName: "show_" + row.modelData.id
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: AppStrings.showAction
                flat: true
                onClicked: screen.show(row.modelData.id)
            }
        }
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: page.StackView.status === StackView.Active
        onActivated: Navigator.pop()
    }
}
