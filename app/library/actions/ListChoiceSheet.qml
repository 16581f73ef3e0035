pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The content of a list sheet of the video actions: the title in bold, the leading entry (such
// as "New playlist"), a divider, then one entry per choice with its icon, title and optional
// second line, each cut with an ellipsis. Answers -1 for the leading entry, else the index.
Item {
    id: sheet

    property string title
    // { icon, title, subtitle }
    property var leading: ({})
    property var entries: []

    signal done(var value)

    implicitWidth: 640
    implicitHeight: column.implicitHeight + 16

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: parent.width
            topPadding: 20

            Text {
                x: 24
                width: parent.width - 48
                text: sheet.title
                color: AppTheme.onSurface
                font.pixelSize: 18
                font.weight: Font.Bold
                elide: Text.ElideRight
                bottomPadding: 8
            }

            ChoiceEntry {
                objectName: "choiceLeading"
                width: parent.width
                icon: sheet.leading.icon ?? ""
                title: sheet.leading.title ?? ""
                onChosen: sheet.done(-1)
            }

            Rectangle {
                x: 16
                width: parent.width - 32
                height: 1
                color: GlassTheme.border
            }

            Repeater {
                model: sheet.entries
                delegate: ChoiceEntry {
                    id: choice
                    required property int index
                    required property var modelData
                    objectName: "choice:" + choice.modelData.title
                    width: column.width
                    icon: choice.modelData.icon
                    title: choice.modelData.title
                    subtitle: choice.modelData.subtitle
                    onChosen: sheet.done(choice.index)
                }
            }
        }
    }

    component ChoiceEntry: Item {
        id: entry
        property string icon
        property string title
        property string subtitle
        signal chosen()

        implicitHeight: subtitle !== "" ? 64 : 52

        Rectangle {
            anchors.fill: parent
            color: hover.hovered ? Qt.rgba(AppTheme.onSurface.r, AppTheme.onSurface.g,
                                           AppTheme.onSurface.b, 0.06) : "transparent"
        }

        AppIcon {
            id: glyph
            x: 24
            anchors.verticalCenter: parent.verticalCenter
            name: entry.icon
            color: AppTheme.onSurfaceVariant
        }

        Column {
            anchors.left: glyph.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Text {
                width: parent.width
                text: entry.title
                color: AppTheme.onSurface
                font.pixelSize: 15
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                visible: entry.subtitle !== ""
                text: entry.subtitle
                color: AppTheme.onSurfaceVariant
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }

        HoverHandler { id: hover }
        TapHandler { onTapped: entry.chosen() }

        Accessible.role: Accessible.Button
        Accessible.name: entry.title
        Accessible.onPressAction: entry.chosen()
    }
}
