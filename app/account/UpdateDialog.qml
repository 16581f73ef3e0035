pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexalune

// The update offer: the toolkit's plain dialog with an update icon, the title, the notes (when
// there are any) and the note on installing, in a scrolling body; "Later" and "Download".
// answered(value) follows once it has closed: "later", "download", or null when it was closed
// in another way.
Dialog {
    id: dialog

    property string titleText
    property string notes
    property var choice: null

    signal answered(var value)

    function finish(value) {
        dialog.choice = value;
        dialog.close();
    }

    objectName: "updateDialog"
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    width: Math.min(440, parent ? parent.width - 48 : 440)

    // Opaque, so the page behind never shows through the text.
    background: Rectangle {
        radius: 28
        color: AppTheme.surfaceBright
        border.width: 1
        border.color: AppTheme.outlineVariant
    }

    header: ColumnLayout {
        spacing: 8
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 20
            name: "system_update"
            size: 28
            color: AppTheme.primary
        }
        Label {
            objectName: "updateTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            text: dialog.titleText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 20
        }
    }

    contentItem: ScrollView {
        implicitHeight: Math.min(body.implicitHeight, 320)
        clip: true
        contentWidth: availableWidth

        ColumnLayout {
            id: body
            width: parent.width
            spacing: 0

            Label {
                objectName: "updateNotes"
                visible: dialog.notes !== ""
                Layout.fillWidth: true
                text: dialog.notes
                wrapMode: Text.Wrap
            }
            Item {
                visible: dialog.notes !== ""
                implicitHeight: 12
            }
            Label {
                Layout.fillWidth: true
                text: AppStrings.updateDownloadNote
                wrapMode: Text.Wrap
                font.pixelSize: 12
                opacity: 0.75
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "laterButton"
            text: AppStrings.laterAction
            flat: true
            onClicked: dialog.finish("later")
        }
        Button {
            objectName: "downloadButton"
            text: AppStrings.downloadAction
            highlighted: true
            contentItem: Row {
                spacing: 6
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "download"
                    size: 18
                    color: AppTheme.onPrimary
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: AppStrings.downloadAction
                    color: AppTheme.onPrimary
                }
            }
            onClicked: dialog.finish("download")
        }
    }

    onClosed: dialog.answered(dialog.choice)
}
