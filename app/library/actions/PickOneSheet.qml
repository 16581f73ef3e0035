pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The content of a picker sheet: one radio entry per label, the one at `current` marked.
// Answers the index of the entry chosen.
Item {
    id: sheet

    property var labels: []
    property int current: -1

    signal done(var value)

    implicitWidth: 480
    implicitHeight: column.implicitHeight + 24

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: parent.width
            topPadding: 12

            Repeater {
                model: sheet.labels
                delegate: Item {
                    id: entry
                    required property int index
                    required property string modelData
                    objectName: "pick:" + entry.modelData
                    width: column.width
                    height: 52

                    Rectangle {
                        anchors.fill: parent
                        color: hover.hovered ? Qt.rgba(AppTheme.onSurface.r, AppTheme.onSurface.g,
                                                       AppTheme.onSurface.b, 0.06) : "transparent"
                    }
                    RadioButton {
                        id: radio
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        checked: entry.index === sheet.current
                        onClicked: sheet.done(entry.index)
                    }
                    Text {
                        anchors.left: radio.right
                        anchors.leftMargin: 8
                        anchors.right: parent.right
                        anchors.rightMargin: 24
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData
                        color: AppTheme.onSurface
                        font.pixelSize: 15
                        elide: Text.ElideRight
                    }
                    HoverHandler { id: hover }
                    TapHandler { onTapped: sheet.done(entry.index) }

                    Accessible.role: Accessible.RadioButton
                    Accessible.name: entry.modelData
                    Accessible.checked: radio.checked
                    Accessible.onPressAction: sheet.done(entry.index)
                }
            }
        }
    }
}
