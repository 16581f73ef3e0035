pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// Explains an empty list: a large muted icon, a title, an optional message and an optional tonal
// button that fixes it (shown only when both `actionLabel` and `action` are set). Always
// scrollable and at least as tall as its space, so a pull-to-refresh around it still works and
// the content stays centred; in a short window it scrolls instead of overflowing.
Flickable {
    id: root

    property string icon
    property string title
    property string message
    property string actionLabel
    // A function called by the button, or null.
    property var action: null

    readonly property bool showsAction: actionLabel !== "" && typeof action === "function"

    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.DragAndOvershootBounds
    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight + 48)
    clip: true

    Column {
        id: column
        width: Math.min(root.width - 48, 440)
        x: (root.width - width) / 2
        y: Math.max(24, (root.contentHeight - implicitHeight) / 2)
        spacing: 12

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.icon
            size: 56
            color: Qt.rgba(AppTheme.onSurfaceVariant.r, AppTheme.onSurfaceVariant.g,
                           AppTheme.onSurfaceVariant.b, 0.6)
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            color: AppTheme.onSurface
            font.pixelSize: 16
            font.weight: Font.Medium
            wrapMode: Text.Wrap
        }

        Text {
            width: parent.width
            visible: root.message !== ""
            horizontalAlignment: Text.AlignHCenter
            text: root.message
            color: AppTheme.onSurfaceVariant
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }

        Item {
            width: parent.width
            height: 4
            visible: root.showsAction
        }

        Rectangle {
            id: button
            objectName: "emptyStateAction"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.showsAction
            implicitWidth: label.implicitWidth + 48
            implicitHeight: 40
            radius: height / 2
            color: AppTheme.secondaryContainer
            opacity: tap.pressed ? 0.8 : (hover.hovered ? 0.92 : 1)

            Text {
                id: label
                anchors.centerIn: parent
                text: root.actionLabel
                color: AppTheme.onSecondaryContainer
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }

            HoverHandler { id: hover }
            TapHandler { id: tap; onTapped: root.action() }

            Accessible.role: Accessible.Button
            Accessible.name: root.actionLabel
            Accessible.onPressAction: root.action()
        }
    }
}
