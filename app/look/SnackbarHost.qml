pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The window's one place for short messages (Snackbars) at the foot of the window: a short one
// shows for its duration (four seconds unless the caller says otherwise), a newer one replacing
// it; a lasting one shows its action and a close button and stays until one of them is pressed.
Item {
    id: host

    // The text stays while the bar fades out.
    property string shownText

    Rectangle {
        id: bar
        objectName: "snackbar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 96
        width: Math.min(row.implicitWidth + 32, host.width - 32)
        height: Math.max(row.implicitHeight, label.implicitHeight) + 24
        radius: AppTheme.snackBarRadius
        color: AppTheme.inverseSurface
        opacity: Snackbars.text !== "" ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8

            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, host.width - 64 - (Snackbars.lasting ? actions.width + 8 : 0))
                text: host.shownText
                color: AppTheme.inverseOnSurface
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }

            Row {
                id: actions
                visible: Snackbars.lasting
                anchors.verticalCenter: parent.verticalCenter
                spacing: 0

                ToolButton {
                    objectName: "snackbarAction"
                    visible: Snackbars.actionLabel !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    contentItem: Text {
                        text: Snackbars.actionLabel
                        color: AppTheme.inversePrimary
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: Snackbars.takeAction()
                }

                ToolButton {
                    objectName: "snackbarDismiss"
                    anchors.verticalCenter: parent.verticalCenter
                    contentItem: AppIcon { name: "close"; size: 20; color: AppTheme.inverseOnSurface }
                    ToolTip.visible: hovered
                    ToolTip.text: AppStrings.dismissTooltip
                    onClicked: Snackbars.dismiss()
                }
            }
        }
    }

    Timer {
        id: shown
        interval: 4000
        onTriggered: Snackbars.expire()
    }

    Connections {
        target: Snackbars
        function onChanged() {
            if (Snackbars.text !== "")
                host.shownText = Snackbars.text;
        }
        function onMessage() {
            if (Snackbars.lasting)
                shown.stop();
            else {
                shown.interval = Snackbars.duration;
                shown.restart();
            }
        }
    }
}
