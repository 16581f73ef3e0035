pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The tag editors' cover row: the 88-pixel picture (or a music-note placeholder), beside it the
// caption in at most two lines and, below it, "Change cover" and, when offered, "Remove cover".
Item {
    id: row

    property string source
    property string caption
    property bool buttonsEnabled: true
    property bool removable: false

    signal changeRequested()
    signal removeRequested()

    implicitHeight: 88

    Rectangle {
        id: box
        objectName: "coverBox"
        width: 88
        height: 88
        radius: 12
        clip: true
        color: AppTheme.surfaceContainerHighest

        AppIcon {
            anchors.centerIn: parent
            visible: !picture.visible
            name: "music_note"
            size: 40
            color: AppTheme.onSurfaceVariant
        }
        Image {
            id: picture
            objectName: "coverPicture"
            anchors.fill: parent
            visible: row.source !== "" && status === Image.Ready
            source: row.source
            fillMode: Image.PreserveAspectCrop
            sourceSize: Qt.size(176, 176)
            asynchronous: true
            cache: false
        }
    }

    Column {
        anchors.left: box.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.verticalCenter: box.verticalCenter
        spacing: 8

        Label {
            objectName: "coverCaption"
            width: parent.width
            text: row.caption
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            color: AppTheme.onSurface
        }
        Row {
            spacing: 8
            Button {
                objectName: "changeCover"
                text: AppStrings.changeCover
                enabled: row.buttonsEnabled
                onClicked: row.changeRequested()
            }
            Button {
                objectName: "removeCover"
                visible: row.removable
                flat: true
                text: AppStrings.removeCover
                enabled: row.buttonsEnabled
                onClicked: row.removeRequested()
            }
        }
    }
}
