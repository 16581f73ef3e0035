pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexalune

// The "Me" section of the home screen: the account card ("Log in" and "Sign up" under it when
// accounts exist and nobody is signed in), the library's figures, the shortcuts (trash, hidden
// folders, theme, settings), backup and restore, the About rows and, for a signed-in user, the
// account's actions. The home screen gives the figures and two callbacks, and calls
// settingsClosed() when the settings page it opened has closed.
Item {
    id: tab

    property real topInset: 0
    property real bottomInset: 0
    property int videoCount: 0
    property double totalBytes: 0
    property int playlistCount: 0
    property int favoriteCount: 0
    property var openSettings: null
    property var reloadLibrary: null

    function settingsClosed() { me.settingsClosed(); }

    MeTabState {
        id: me
        totalBytes: tab.totalBytes
        onSettingsRequested: if (tab.openSettings) tab.openSettings()
        onReloadRequested: if (tab.reloadLibrary) tab.reloadLibrary()
    }

    component Stat: ColumnLayout {
        id: stat
        property string value
        property string label
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 2
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: stat.value
            color: AppTheme.onSurface
            font.pixelSize: 20
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: stat.label
            color: AppTheme.onSurfaceVariant
            font.pixelSize: 12
            elide: Text.ElideRight
        }
    }

    Flickable {
        id: flick
        objectName: "meList"
        anchors.fill: parent
        anchors.topMargin: tab.topInset
        contentHeight: rows.implicitHeight + tab.bottomInset + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: rows
            width: flick.width
            spacing: 0

            // The account card.
            Rectangle {
                objectName: "accountCard"
                Layout.fillWidth: true
                Layout.margins: 16
                implicitHeight: card.implicitHeight + 32
                radius: AppTheme.cardRadius
                color: AppTheme.surfaceVariant

                ColumnLayout {
                    id: card
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16
                        Rectangle {
                            implicitWidth: 48
                            implicitHeight: 48
                            radius: 24
                            color: AppTheme.primaryContainer
                            AppIcon {
                                anchors.centerIn: parent
                                visible: me.avatarLetter === ""
                                name: "person"
                                color: AppTheme.onPrimaryContainer
                            }
                            Text {
                                objectName: "avatarLetter"
                                anchors.centerIn: parent
                                visible: me.avatarLetter !== ""
                                text: me.avatarLetter
                                color: AppTheme.onPrimaryContainer
                                font.pixelSize: 20
                                font.weight: Font.DemiBold
                            }
                        }
                        Column {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                objectName: "accountTitle"
                                width: parent.width
                                text: me.accountTitle
                                color: AppTheme.onSurface
                                font.pixelSize: 17
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                            }
                            Text {
                                objectName: "accountSubtitle"
                                width: parent.width
                                text: me.accountSubtitle
                                color: me.unverified ? AppTheme.error : AppTheme.onSurfaceVariant
                                font.pixelSize: 13
                                wrapMode: Text.Wrap
                            }
                        }
                        Button {
                            objectName: "resendLink"
                            visible: me.unverified
                            flat: true
                            text: AppStrings.resendLinkAction
                            onClicked: me.resendVerification()
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        visible: me.canLogIn
                        spacing: 12
                        Button {
                            objectName: "meLogIn"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            highlighted: true
                            text: AppStrings.logInAction
                            onClicked: me.openAccount(false)
                        }
                        Button {
                            objectName: "meSignUp"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            text: AppStrings.signUpAction
                            onClicked: me.openAccount(true)
                        }
                    }
                }
            }

            // The library's figures.
            Rectangle {
                objectName: "statsCard"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 8
                implicitHeight: stats.implicitHeight + 32
                radius: AppTheme.cardRadius
                color: AppTheme.surfaceVariant

                RowLayout {
                    id: stats
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 8
                    Stat { objectName: "statVideos"; value: String(tab.videoCount); label: AppStrings.tabVideos }
                    Stat { objectName: "statSize"; value: me.sizeText; label: AppStrings.detailSize }
                    Stat { objectName: "statPlaylists"; value: String(tab.playlistCount); label: AppStrings.tabPlaylists }
                    Stat { objectName: "statFavorites"; value: String(tab.favoriteCount); label: AppStrings.tabFavorites }
                }
            }

            SettingsRow {
                objectName: "meRecycleBin"
                iconName: "delete_outline"
                title: AppStrings.recycleBinTitle
                onClicked: me.openRecycleBin()
            }
            SettingsRow {
                objectName: "meHiddenFolders"
                visible: me.hasPin
                iconName: "visibility_off"
                title: AppStrings.hiddenFoldersTitle
                onClicked: me.openHiddenFolders()
            }
            SettingsRow {
                objectName: "meTheme"
                iconName: "palette"
                title: AppStrings.themeTitle
                subtitle: me.themeLabel
                onClicked: me.pickTheme()
            }
            SettingsRow {
                objectName: "meSettings"
                iconName: "settings"
                title: AppStrings.settingsTitle
                onClicked: me.openSettings()
            }

            SettingsDivider {}
            SettingsHeading { text: AppStrings.backupRestoreHeading }
            SettingsRow {
                objectName: "meBackUpToAccount"
                visible: me.signedIn
                enabled: !me.cloudBusy
                iconName: "cloud_upload"
                title: AppStrings.backUpToAccountAction
                subtitle: me.backupSubtitle
                onClicked: me.backUpToAccount()
                BusyIndicator {
                    anchors.right: parent.right
                    anchors.rightMargin: 24
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    visible: me.cloudBusy
                    running: visible
                }
            }
            SettingsRow {
                objectName: "meRestoreFromAccount"
                visible: me.signedIn
                enabled: !me.cloudBusy
                iconName: "cloud_download"
                title: AppStrings.restoreFromAccountAction
                onClicked: me.restoreFromAccount()
            }
            SettingsRow {
                objectName: "meExportBackup"
                iconName: "upload_file"
                title: AppStrings.exportBackupAction
                subtitle: AppStrings.exportBackupSubtitle
                onClicked: me.exportBackup()
            }
            SettingsRow {
                objectName: "meImportBackup"
                iconName: "download"
                title: AppStrings.importBackupAction
                onClicked: me.importBackup()
            }

            SettingsDivider {}
            SettingsHeading { text: AppStrings.aboutHeading }
            SettingsRow {
                objectName: "meVersion"
                visible: me.version !== ""
                iconName: "info_outline"
                title: AppStrings.versionTitle
                subtitle: me.version
                hoverEnabled: false
                down: false
            }
            SettingsRow {
                objectName: "meCheckUpdates"
                iconName: "system_update"
                title: AppStrings.checkForUpdatesAction
                onClicked: me.checkForUpdates()
            }
            SettingsRow {
                objectName: "meLicenses"
                iconName: "description"
                title: AppStrings.openSourceLicenses
                onClicked: me.openLicenses()
            }

            SettingsDivider { visible: me.signedIn }
            SettingsRow {
                objectName: "meChangePassword"
                visible: me.signedIn && me.hasPassword
                iconName: "password"
                title: AppStrings.changePasswordAction
                onClicked: me.changePassword()
            }
            SettingsRow {
                objectName: "meSignOut"
                visible: me.signedIn
                iconName: "logout"
                title: AppStrings.signOutAction
                onClicked: me.signOut()
            }
            SettingsRow {
                objectName: "meDeleteAccount"
                visible: me.signedIn
                iconName: "delete_forever"
                title: AppStrings.deleteAccountAction
                danger: true
                onClicked: me.deleteAccount()
            }
        }
    }
}
