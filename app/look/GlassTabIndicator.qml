pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// The tab bar's indicator, laid over the selected tab's bounds: a pill 7 pixels inside them,
// filled, with a 1-pixel border half a pixel further in.
Item {
    id: indicator

    property color fill: AppTheme.tabIndicatorFill
    property color borderColor: GlassTheme.border

    Rectangle {
        anchors.fill: parent
        anchors.margins: 7
        radius: height / 2
        color: indicator.fill
        antialiasing: true
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 7.5
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: indicator.borderColor
        antialiasing: true
    }
}
