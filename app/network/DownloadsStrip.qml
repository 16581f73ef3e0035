pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The downloads running now, one line each: the file's name, a bar of its progress (moving
// while the size is unknown) and a cancel button. Takes no room when nothing downloads.
Column {
    id: strip

    width: parent ? parent.width : 0
    visible: StreamDownloads.active.length > 0
    spacing: 4

    Repeater {
        model: StreamDownloads.active
        delegate: Item {
            id: line
            required property var modelData
            objectName: "download:" + modelData.name
            width: strip.width
            height: 52

            AppIcon {
                id: glyph
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                name: "download"
                color: AppTheme.primary
            }
            Column {
                anchors.left: glyph.right
                anchors.leftMargin: 12
                anchors.right: cancel.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    width: parent.width
                    text: line.modelData.name
                    color: AppTheme.onSurface
                    font.pixelSize: 14
                    elide: Text.ElideMiddle
                }
                ProgressBar {
                    width: parent.width
                    indeterminate: line.modelData.fraction < 0
                    value: Math.max(0, line.modelData.fraction)
                }
            }
            ToolButton {
                id: cancel
                objectName: "cancelDownload:" + line.modelData.name
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                contentItem: AppIcon { name: "close"; color: AppTheme.onSurfaceVariant }
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.cancelAction
                onClicked: StreamDownloads.cancel(line.modelData.id)
            }
        }
    }
}
