pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The picture and sync sheet: brightness, contrast and saturation, the audio delay, frame steps,
// rotation, mirroring and Reset, all PlayerPicture's.
Item {
    id: sheet
    objectName: "pictureSheet"

    required property PlayerScreenState screen
    required property PlayerPicture picture

    signal done(var value)

    implicitHeight: column.implicitHeight + 24

    Connections {
        target: sheet.screen
        function onSheetsClosing() { sheet.done(undefined) }
    }

    component IconButton: ToolButton {
        id: button
        property string symbol
        property string tip
        focusPolicy: Qt.NoFocus
        contentItem: AppIcon {
            name: button.symbol
            color: "white"
        }
        Accessible.name: tip
        ToolTip.visible: hovered && tip.length > 0
        ToolTip.text: tip
    }

    Flickable {
        anchors.fill: parent
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: parent.width

            Repeater {
                model: [PlayerPicture.Brightness, PlayerPicture.Contrast, PlayerPicture.Saturation]
                delegate: Column {
                    id: adjustment
                    required property int modelData
                    width: column.width
                    leftPadding: 16
                    rightPadding: 16
                    Text {
                        objectName: "adjustmentTitle" + adjustment.modelData
                        topPadding: 6
                        text: sheet.picture.adjustmentTitles[adjustment.modelData]
                        color: "white"
                    }
                    Slider {
                        objectName: "adjustment" + adjustment.modelData
                        width: parent.width - 32
                        from: -100
                        to: 100
                        stepSize: 5
                        snapMode: Slider.SnapAlways
                        focusPolicy: Qt.NoFocus
                        value: adjustment.modelData === PlayerPicture.Brightness ? sheet.picture.brightness
                             : adjustment.modelData === PlayerPicture.Contrast ? sheet.picture.contrast
                                                                               : sheet.picture.saturation
                        onMoved: sheet.picture.setAdjustment(adjustment.modelData, value)
                    }
                }
            }
            PlayerSheetRow {
                objectName: "audioDelayRow"
                symbol: "graphic_eq"
                text: sheet.picture.audioDelayLabel
                IconButton {
                    objectName: "delayMinus"
                    symbol: "remove"
                    onClicked: sheet.picture.nudgeAudioDelay(false)
                }
                IconButton {
                    objectName: "delayPlus"
                    symbol: "add"
                    onClicked: sheet.picture.nudgeAudioDelay(true)
                }
            }
            PlayerSheetRow {
                symbol: "movie"
                text: AppStrings.frameByFrame
                IconButton {
                    objectName: "frameBack"
                    symbol: "skip_previous"
                    tip: AppStrings.frameBack
                    onClicked: sheet.picture.step(false)
                }
                IconButton {
                    objectName: "frameForward"
                    symbol: "skip_next"
                    tip: AppStrings.frameForward
                    onClicked: sheet.picture.step(true)
                }
            }
            PlayerSheetRow {
                objectName: "rotateRow"
                dense: true
                symbol: "rotate_right"
                text: AppStrings.rotatePicture
                trailing: sheet.picture.rotationLabel
                onClicked: sheet.picture.rotate()
            }
            PlayerSheetRow {
                objectName: "mirrorRow"
                dense: true
                symbol: "flip"
                text: AppStrings.mirrorPicture
                onClicked: sheet.picture.mirror = !sheet.picture.mirror
                Switch {
                    checked: sheet.picture.mirror
                    focusPolicy: Qt.NoFocus
                    onToggled: sheet.picture.mirror = checked
                }
            }
            Item {
                width: parent.width
                height: resetButton.implicitHeight
                Button {
                    id: resetButton
                    objectName: "pictureReset"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    flat: true
                    focusPolicy: Qt.NoFocus
                    contentItem: Text {
                        text: AppStrings.reset
                        color: AppTheme.darkScheme.primary
                    }
                    onClicked: sheet.picture.reset()
                }
            }
        }
    }
}
