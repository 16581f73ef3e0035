pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexalune

// The licence page: the application's name and version, what its licence follows from, and the
// libraries it is built on with their licences. Back button and Escape close it.
Rectangle {
    id: page

    property var result

    color: AppTheme.background

    ToolButton {
        id: back
        objectName: "licensesBack"
        x: 8
        y: 8
        contentItem: AppIcon { name: "arrow_back"; color: AppTheme.onSurface }
        ToolTip.visible: hovered
        ToolTip.text: AppStrings.back
        onClicked: Navigator.pop()
    }

    Text {
        anchors.left: back.right
        anchors.leftMargin: 12
        anchors.verticalCenter: back.verticalCenter
        text: AppStrings.openSourceLicenses
        color: AppTheme.onSurface
        font.pixelSize: 22
    }

    Flickable {
        id: flick
        anchors.top: back.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: column
            width: flick.width
            spacing: 0

            Text {
                objectName: "licensesApp"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 8
                text: Qt.application.version !== "" ? "Vexalune " + Qt.application.version : "Vexalune"
                color: AppTheme.onSurface
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "licensesIntro"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                text: AppStrings.licensesIntro
                color: AppTheme.onSurfaceVariant
                font.pixelSize: 14
                lineHeight: 1.15
                wrapMode: Text.Wrap
            }
            Repeater {
                model: ThirdPartyLicenses.libraries
                delegate: SettingsRow {
                    required property var modelData
                    objectName: "license:" + modelData.name
                    title: modelData.name
                    subtitle: modelData.license
                    hoverEnabled: false
                    down: false
                }
            }
        }
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: page.StackView.status === StackView.Active
        onActivated: Navigator.pop()
    }
}
