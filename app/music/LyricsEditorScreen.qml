pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The lyrics editor page: one text field over the whole screen. "Save" closes it with the text
// and the id of the song it was opened for (so the caller never puts it on another song); back
// closes it with nothing.
Rectangle {
    id: page

    property string songId
    property string title
    property string text
    // { songId, text } once saved; undefined when left by back.
    property var result

    color: AppTheme.background

    StackView.onActivated: field.forceActiveFocus()

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        color: AppTheme.surface
        z: 1

        ToolButton {
            id: back
            objectName: "lyricsEditorBack"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { name: "arrow_back"; color: AppTheme.onSurface }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.back
            onClicked: Navigator.pop()
        }
        Column {
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.right: save.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter

            Text {
                width: parent.width
                text: AppStrings.lyricsEdit
                elide: Text.ElideRight
                color: AppTheme.onSurface
                font.pixelSize: 20
            }
            Text {
                width: parent.width
                text: page.title
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.onSurfaceVariant
                font.pixelSize: 12
            }
        }
        Button {
            id: save
            objectName: "lyricsEditorSave"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            text: AppStrings.saveAction
            onClicked: {
                page.result = { songId: page.songId, text: field.text };
                Navigator.pop();
            }
        }
    }

    ScrollView {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12

        TextArea {
            id: field
            objectName: "lyricsEditorField"
            text: page.text
            focus: true
            wrapMode: TextEdit.Wrap
            inputMethodHints: Qt.ImhMultiLine | Qt.ImhNoAutoUppercase
            placeholderText: AppStrings.lyricsEditorHint
            color: AppTheme.onSurface
            // The field takes Escape for itself: it leaves the page, as the back key does.
            Keys.onEscapePressed: Navigator.pop()
        }
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: page.StackView.status === StackView.Active
        onActivated: Navigator.pop()
    }
}
