import QtQuick
import Vexalune

Column {
    signal done(var value)
    width: 640
    topPadding: 20
    bottomPadding: 20
    Text {
        x: 24
        text: "Sort by"
        color: AppTheme.onSurface
        font.pixelSize: 18
        font.weight: Font.DemiBold
        bottomPadding: 8
    }
    Repeater {
        model: ["Date, newest first", "Date, oldest first", "Name, A to Z", "Name, Z to A", "Longest first"]
        delegate: Item {
            required property string modelData
            width: 640
            height: 48
            Text {
                x: 24
                anchors.verticalCenter: parent.verticalCenter
                text: parent.modelData
                color: AppTheme.onSurface
                font.pixelSize: 15
            }
        }
    }
}
