import QtQuick
import QtQuick.Layouts
import Vexalune

// A bold section heading of the settings page and the Me tab.
Text {
    Layout.fillWidth: true
    Layout.leftMargin: 24
    Layout.topMargin: 16
    Layout.bottomMargin: 4
    color: AppTheme.primary
    font.pixelSize: 14
    font.weight: Font.Bold
}
