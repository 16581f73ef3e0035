pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexalune

// The settings page: the folders scanned on this PC (desktop), backup and restore, and the
// hidden-folder PIN. Back button and Escape close it; the library reloads when it has closed.
Rectangle {
    id: page

    property var result
    readonly property SettingsScreenState screenState: screen

    color: AppTheme.background

    SettingsScreenState { id: screen }

    component Heading: Text {
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.topMargin: 16
        Layout.bottomMargin: 4
        color: AppTheme.primary
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }

    component SettingsRow: ItemDelegate {
        id: row
        property string title
        property string subtitle
        Layout.fillWidth: true
        leftPadding: 24
        rightPadding: 24
        contentItem: Column {
            spacing: 2
            Text {
                width: parent.width
                text: row.title
                color: AppTheme.onSurface
                font.pixelSize: 16
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                visible: text !== ""
                text: row.subtitle
                color: AppTheme.onSurfaceVariant
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 8
        implicitHeight: 1
        color: AppTheme.outlineVariant
    }

    ToolButton {
        id: back
        objectName: "settingsBack"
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
        text: AppStrings.settingsTitle
        color: AppTheme.onSurface
        font.pixelSize: 22
    }

    Flickable {
        anchors.top: back.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: rows.implicitHeight + 24
        clip: true

        ColumnLayout {
            id: rows
            width: parent.width
            spacing: 0

            SettingsRow {
                objectName: "foldersOnThisPc"
                visible: LibraryPages.desktop
                title: AppStrings.foldersOnThisPc
                onClicked: LibraryPages.openDesktopFolders()
            }
            Divider { visible: LibraryPages.desktop }
            Heading { text: AppStrings.backupRestoreHeading }
            SettingsRow {
                objectName: "exportBackupRow"
                title: AppStrings.exportBackupAction
                subtitle: AppStrings.exportBackupSubtitle
                onClicked: screen.exportBackup()
            }
            SettingsRow {
                objectName: "importBackupRow"
                title: AppStrings.importBackupAction
                onClicked: screen.importBackup()
            }
            Divider {}
            Heading { text: AppStrings.hiddenFoldersTitle }
            SettingsRow {
                objectName: "setPinRow"
                title: screen.pinSet ? AppStrings.changePinAction : AppStrings.setPinAction
                subtitle: screen.pinSet ? AppStrings.pinIsSetSubtitle : AppStrings.setPinHereSubtitle
                onClicked: screen.setPin()
            }
            SettingsRow {
                objectName: "removePinRow"
                visible: screen.pinSet
                title: AppStrings.removePinAction
                onClicked: screen.removePin()
            }
            SettingsRow {
                objectName: "hiddenFoldersRow"
                visible: screen.pinSet
                title: AppStrings.hiddenFoldersTitle
                onClicked: screen.openHiddenFolders()
            }
        }
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: page.StackView.status === StackView.Active
        onActivated: Navigator.pop()
    }
}
