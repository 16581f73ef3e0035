import QtQuick
import QtQuick.Layouts
import Vexalune

// The hairline between sections of the settings page and the Me tab.
Rectangle {
    Layout.fillWidth: true
    Layout.topMargin: 8
    implicitHeight: 1
    color: AppTheme.outlineVariant
}
