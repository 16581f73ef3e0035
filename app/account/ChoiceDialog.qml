pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// A choice in a glass dialog: the title, one row per label in the given order, the present one
// checked. A tap answers the row's index; Escape or a tap outside closes without an answer.
GlassDialogFrame {
    id: dialog

    property var labels: []
    property int current: -1

    Repeater {
        model: dialog.labels
        delegate: Rectangle {
            id: row
            required property int index
            required property string modelData
            objectName: "choice:" + row.modelData
            width: parent ? parent.width : 0
            height: 48
            radius: 12
            color: tap.pressed ? Qt.rgba(1, 1, 1, 0.12)
                               : (hover.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent")

            Text {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.right: check.left
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData
                color: AppTheme.onSurface
                font.pixelSize: 16
                elide: Text.ElideRight
            }
            AppIcon {
                id: check
                objectName: "choiceCheck"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                visible: row.index === dialog.current
                name: "check"
                color: AppTheme.primary
            }
            HoverHandler { id: hover }
            TapHandler {
                id: tap
                onTapped: dialog.done(row.index)
            }
        }
    }
}
