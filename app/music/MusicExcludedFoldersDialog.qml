pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The folders left out of Music, each with "Show" that lets it back; the title counts them as
// they go. "OK" closes it.
GlassDialogFrame {
    id: dialog

    required property MusicTabState tabState

    minimumWidth: 420
    title: AppStrings.hiddenMusicFolders(tabState.excludedFolders.length)
    actions: [{ label: AppStrings.okAction, value: true, filled: false, danger: false }]

    Flickable {
        width: parent ? parent.width : 0
        height: Math.min(folders.implicitHeight, 360)
        contentHeight: folders.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: folders
            width: parent.width
            spacing: 4
            Repeater {
                model: dialog.tabState.excludedFolders
                delegate: Item {
                    id: entry
                    required property int index
                    required property string modelData
                    width: folders.width
                    height: Math.max(48, path.implicitHeight + 8)
                    AppIcon {
                        id: icon
                        anchors.verticalCenter: parent.verticalCenter
                        name: "folder_off"
                        color: AppTheme.onSurfaceVariant
                    }
                    Text {
                        id: path
                        anchors.left: icon.right
                        anchors.leftMargin: 12
                        anchors.right: show.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData
                        maximumLineCount: 2
                        wrapMode: Text.WrapAnywhere
                        elide: Text.ElideRight
                        color: AppTheme.onSurface
                        font.pixelSize: 14
                    }
                    Button {
                        id: show
                        objectName: "showFolder:" + entry.index
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        flat: true
                        text: AppStrings.showAction
                        onClicked: dialog.tabState.showFolder(entry.modelData)
                    }
                }
            }
        }
    }
}
