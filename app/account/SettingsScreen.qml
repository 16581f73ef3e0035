pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexalune

// The settings page: theme and accent, the folders scanned on this PC (desktop), how videos
// open, the OpenSubtitles key, the player's gestures, the trash, backup and restore, and the
// hidden-folder PIN. Only a progress indicator shows until the first reads are done. Back button
// and Escape close it; the library reloads when it has closed.
Rectangle {
    id: page

    property var result
    readonly property SettingsScreenState screenState: screen

    color: AppTheme.background

    SettingsScreenState { id: screen }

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

    BusyIndicator {
        objectName: "settingsLoading"
        anchors.centerIn: parent
        visible: screen.loading
        running: visible
    }

    Flickable {
        id: flick
        objectName: "settingsList"
        visible: !screen.loading
        anchors.top: back.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: rows.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: rows
            width: flick.width
            spacing: 0

            SettingsRow {
                objectName: "themeRow"
                iconName: "palette"
                title: AppStrings.themeTitle
                subtitle: screen.themeLabel
                onClicked: screen.pickTheme()
            }

            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.topMargin: 8
                text: AppStrings.accentColorLabel
                color: AppTheme.onSurface
                font.pixelSize: 16
            }
            Flow {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                spacing: 12
                Repeater {
                    model: screen.accentDots
                    delegate: Rectangle {
                        id: dot
                        required property var modelData
                        objectName: "accent" + dot.modelData.index
                        property bool selected: dot.modelData.selected
                        width: 40
                        height: 40
                        radius: 20
                        color: dot.modelData.color
                        border.width: dot.selected ? 3 : 0
                        border.color: AppTheme.onSurface
                        AppIcon {
                            anchors.centerIn: parent
                            visible: dot.selected || dot.modelData.wallpaper
                            name: dot.selected ? "check" : "wallpaper"
                            color: "white"
                            size: 20
                        }
                        HoverHandler { id: dotHover }
                        ToolTip.visible: dot.modelData.wallpaper && dotHover.hovered
                        ToolTip.text: AppStrings.wallpaperColor
                        TapHandler { onTapped: screen.chooseAccent(dot.modelData.index) }
                    }
                }
            }

            SettingsDivider {}

            SettingsRow {
                objectName: "foldersOnThisPc"
                visible: LibraryPages.desktop
                iconName: "folder"
                title: AppStrings.foldersOnThisPc
                subtitle: AppStrings.foldersOnThisPcHint
                onClicked: LibraryPages.openDesktopFolders()
            }
            SettingsRow {
                objectName: "alwaysOpenExternally"
                iconName: "open_in_new"
                title: AppStrings.alwaysOpenExternallyTitle
                subtitle: AppStrings.alwaysOpenExternallySubtitle
                switchable: true
                on: screen.alwaysOpenExternally
                onSwitched: (value) => screen.setAlwaysOpenExternally(value)
            }
            SettingsRow {
                objectName: "subtitleKeyRow"
                iconName: "subtitles"
                title: AppStrings.subtitleKeyTitle
                subtitle: screen.subtitleKeySet ? AppStrings.keySet : AppStrings.keyNotSet
                onClicked: screen.editSubtitleKey()
            }

            SettingsDivider {}
            SettingsHeading { text: AppStrings.gesturesHeading }
            SettingsRow {
                objectName: "tapGesture"
                title: AppStrings.gestureDoubleTap
                switchable: true
                on: screen.tapGesture
                onSwitched: (value) => screen.setTapGesture(value)
            }
            SettingsRow {
                objectName: "tapSeconds"
                title: AppStrings.gestureDoubleTap
                subtitle: screen.tapSecondsLabel
                onClicked: screen.pickTapSeconds()
            }
            SettingsRow {
                objectName: "holdGesture"
                title: AppStrings.gestureHold
                switchable: true
                on: screen.holdGesture
                onSwitched: (value) => screen.setHoldGesture(value)
            }
            SettingsRow {
                objectName: "holdSpeed"
                title: AppStrings.gestureHold
                subtitle: screen.holdSpeedLabel
                onClicked: screen.pickHoldSpeed()
            }
            SettingsRow {
                objectName: "swipeGesture"
                title: AppStrings.gestureSwipe
                switchable: true
                on: screen.swipeGesture
                onSwitched: (value) => screen.setSwipeGesture(value)
            }
            SettingsRow {
                objectName: "seekGesture"
                title: AppStrings.gestureSeek
                switchable: true
                on: screen.seekGesture
                onSwitched: (value) => screen.setSeekGesture(value)
            }

            SettingsDivider {}
            SettingsRow {
                objectName: "recycleBinRow"
                iconName: "delete_outline"
                title: AppStrings.recycleBinTitle
                subtitle: AppStrings.trashSubtitle
                onClicked: screen.openRecycleBin()
            }

            SettingsDivider {}
            SettingsHeading { text: AppStrings.backupRestoreHeading }
            SettingsRow {
                objectName: "exportBackupRow"
                iconName: "upload_file"
                title: AppStrings.exportBackupAction
                subtitle: AppStrings.exportBackupSubtitle
                onClicked: screen.exportBackup()
            }
            SettingsRow {
                objectName: "importBackupRow"
                iconName: "download"
                title: AppStrings.importBackupAction
                onClicked: screen.importBackup()
            }

            SettingsDivider {}
            SettingsHeading { text: AppStrings.hiddenFoldersTitle }
            SettingsRow {
                objectName: "setPinRow"
                iconName: "pin"
                title: screen.pinSet ? AppStrings.changePinAction : AppStrings.setPinAction
                subtitle: screen.pinSet ? AppStrings.pinIsSetSubtitle : AppStrings.setPinHereSubtitle
                onClicked: screen.setPin()
            }
            SettingsRow {
                objectName: "removePinRow"
                visible: screen.pinSet
                iconName: "lock_open"
                title: AppStrings.removePinAction
                onClicked: screen.removePin()
            }
            SettingsRow {
                objectName: "hiddenFoldersRow"
                visible: screen.pinSet
                iconName: "visibility_off"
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
