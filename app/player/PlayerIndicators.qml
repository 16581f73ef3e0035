import QtQuick
import Vexalune

// What the player's gestures report over the picture: the brightness or volume bar (centred),
// the seek indicator with its preview frame and time texts (centred), and the hold pill at the
// top. Each is made only while it shows; none takes input.
Item {
    id: indicators

    required property PlayerGestures gestures
    required property SeekPreviewController previews

    // The brightness or volume bar.
    Loader {
        anchors.centerIn: parent
        active: indicators.gestures.indicatorKind !== 0
        sourceComponent: levelIndicatorComponent
    }

    // The seek indicator.
    Loader {
        anchors.centerIn: parent
        active: indicators.gestures.seeking
        sourceComponent: seekIndicatorComponent
    }

    // The hold pill.
    Loader {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 16
        active: indicators.gestures.holding
        sourceComponent: holdPillComponent
    }

    Component {
        id: levelIndicatorComponent
        GlassPanel {
            objectName: "levelIndicator"
            dark: true
            blur: 18
            borderRadius: 16
            leftPadding: 16
            rightPadding: 16
            topPadding: 12
            bottomPadding: 12
            Column {
                width: 140 - 32
                spacing: 8
                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: indicators.gestures.indicatorIcon
                    color: "white"
                }
                Rectangle {
                    width: parent.width
                    height: 5
                    radius: 4
                    color: Qt.rgba(1, 1, 1, 0.24)
                    Rectangle {
                        objectName: "levelBar"
                        width: parent.width * Math.max(0, Math.min(1, indicators.gestures.indicatorValue))
                        height: parent.height
                        radius: 4
                        color: "white"
                    }
                }
            }
        }
    }

    Component {
        id: seekIndicatorComponent
        GlassPanel {
            objectName: "seekIndicator"
            dark: true
            blur: 18
            borderRadius: 16
            padding: 10
            Column {
                spacing: 4
                SeekPreviewImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    controller: indicators.previews
                    width: 176
                }
                Text {
                    objectName: "seekTarget"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: indicators.gestures.seekTargetText
                    color: "white"
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "seekChange"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: indicators.gestures.seekChangeText
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 13
                }
            }
        }
    }

    Component {
        id: holdPillComponent
        GlassPanel {
            objectName: "holdPill"
            dark: true
            blur: 18
            borderRadius: 20
            leftPadding: 14
            rightPadding: 14
            topPadding: 8
            bottomPadding: 8
            Row {
                spacing: 6
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "fast_forward"
                    size: 18
                    color: "white"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: indicators.gestures.holdText
                    color: "white"
                }
            }
        }
    }
}
