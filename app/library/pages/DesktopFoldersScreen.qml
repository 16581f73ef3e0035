pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// "Folders on this PC": where the scan looks for videos and for music. One section per kind with
// a row per folder (its full path and a remove button) and "Add folder", which opens the folder
// picker. Every change is stored at once.
Rectangle {
    id: page

    property var result
    readonly property DesktopFoldersScreenState screen: screenState

    color: AppTheme.background

    DesktopFoldersScreenState { id: screenState }

    Item {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64

        ToolButton {
            id: back
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { name: "arrow_back"; color: AppTheme.onSurface }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.back
            onClicked: Navigator.pop()
        }
        Text {
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: AppStrings.foldersOnThisPc
            color: AppTheme.onSurface
            font.pixelSize: 22
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: screenState.loading
        visible: running
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !screenState.loading
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: column
            width: Math.min(parent.width, 840)
            x: (parent.width - width) / 2

            Text {
                x: 24
                width: parent.width - 48
                topPadding: 8
                bottomPadding: 8
                text: AppStrings.foldersOnThisPcHint
                color: AppTheme.onSurfaceVariant
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }

            Section {
                title: AppStrings.videoFoldersTitle
                paths: screenState.videoFolders
                music: false
            }
            Rectangle {
                x: 16
                width: parent.width - 32
                height: 1
                color: GlassTheme.border
            }
            Section {
                title: AppStrings.musicFoldersTitle
                paths: screenState.musicFolders
                music: true
            }
        }
    }

    component Section: Column {
        id: section
        property string title
        property var paths: []
        property bool music: false
        width: column.width

        Text {
            x: 24
            topPadding: 16
            bottomPadding: 8
            text: section.title
            color: AppTheme.onSurface
            font.pixelSize: 16
            font.weight: Font.Bold
        }

        Row_ {
            visible: section.paths.length === 0
            icon: "folder_off"
            text: AppStrings.noFoldersYet
            muted: true
        }

        Repeater {
            model: section.paths
            delegate: Row_ {
                id: entry
                required property string modelData
                objectName: (section.music ? "musicFolder:" : "videoFolder:") + entry.modelData
                icon: "folder"
                text: entry.modelData
                removable: true
                onRemoveClicked: screenState.remove(entry.modelData, section.music)
            }
        }

        Row_ {
            objectName: section.music ? "addMusicFolder" : "addVideoFolder"
            icon: "create_new_folder"
            text: AppStrings.addFolderAction
            tappable: true
            onTapped: screenState.add(section.music)
        }
    }

    component Row_: Item {
        id: line
        property string icon
        property string text
        property bool muted: false
        property bool removable: false
        property bool tappable: false
        signal tapped()
        signal removeClicked()

        width: column.width
        height: 52

        Rectangle {
            anchors.fill: parent
            visible: line.tappable && hover.hovered
            color: Qt.rgba(AppTheme.onSurface.r, AppTheme.onSurface.g, AppTheme.onSurface.b, 0.06)
        }
        HoverHandler { id: hover; enabled: line.tappable }
        TapHandler { enabled: line.tappable; onTapped: line.tapped() }

        AppIcon {
            id: glyph
            x: 24
            anchors.verticalCenter: parent.verticalCenter
            name: line.icon
            color: AppTheme.onSurfaceVariant
        }
        Text {
            anchors.left: glyph.right
            anchors.leftMargin: 16
            anchors.right: remove.visible ? remove.left : parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: line.text
            color: line.muted ? AppTheme.onSurfaceVariant : AppTheme.onSurface
            font.pixelSize: 15
            elide: Text.ElideMiddle
        }
        ToolButton {
            id: remove
            objectName: "removeFolder"
            visible: line.removable
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { name: "close"; color: AppTheme.onSurfaceVariant }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.removeTooltip
            onClicked: line.removeClicked()
        }
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: page.StackView.status === StackView.Active
        onActivated: Navigator.pop()
    }
}
