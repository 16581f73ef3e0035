pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexalune

// The player's control layer over the picture: top bar, centre row and bottom bar with the seek
// slider. Everything it shows comes from PlayerControlsState; the screen decides what back,
// previous, next, menu, lock and full screen do.
Item {
    id: layer

    required property PlayerControlsState controls
    property string title
    property bool hasPrevious
    property bool hasNext
    property bool fullscreen
    property color primary: "#8ab4f8"

    signal backRequested()
    signal menuRequested()
    signal lockRequested()
    signal previousRequested()
    signal nextRequested()
    signal fullscreenToggled()
    // A pointer went down anywhere on the layer, and came up again.
    signal pointerDown()
    signal pointerUp()

    component IconButton: ToolButton {
        id: button
        property string icon
        property real iconSize: 24
        property color iconColor: "white"
        property string tip
        focusPolicy: Qt.NoFocus
        implicitWidth: iconSize + 24
        implicitHeight: iconSize + 24
        contentItem: AppIcon {
            name: button.icon
            size: button.iconSize
            color: button.enabled ? button.iconColor : Qt.rgba(1, 1, 1, 0.24)
        }
        Accessible.name: tip
        ToolTip.visible: hovered && tip.length > 0
        ToolTip.text: tip
        ToolTip.delay: 500
    }

    PointHandler {
        onActiveChanged: active ? layer.pointerDown() : layer.pointerUp()
    }

    // The shade below the bars; it takes no input.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.65) }
            GradientStop { position: 0.25; color: "transparent" }
            GradientStop { position: 0.6; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.75) }
        }
    }

    RowLayout {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
        spacing: 4

        IconButton {
            icon: "arrow_back"
            tip: AppStrings.back
            onClicked: layer.backRequested()
        }
        Text {
            Layout.fillWidth: true
            text: layer.title
            color: "white"
            font.pixelSize: 16
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        IconButton {
            visible: layer.controls.showSubtitlesButton
            icon: "subtitles"
            iconColor: layer.controls.subtitleActive ? layer.primary : "white"
            tip: AppStrings.subtitles
            onClicked: layer.controls.openSubtitleSheet()
        }
        IconButton {
            icon: "lock"
            tip: AppStrings.lockScreen
            onClicked: layer.lockRequested()
        }
        IconButton {
            icon: "more_vert"
            tip: AppStrings.moreOptions
            onClicked: layer.menuRequested()
        }
    }

    RowLayout {
        anchors.centerIn: parent
        spacing: 16

        IconButton {
            icon: "skip_previous"
            iconSize: 36
            enabled: layer.hasPrevious
            tip: AppStrings.previous
            onClicked: layer.previousRequested()
        }
        IconButton {
            objectName: "stepBack"
            icon: layer.controls.stepSymbolNumber > 0
                  ? "replay_" + layer.controls.stepSymbolNumber : "fast_rewind"
            iconSize: 36
            tip: layer.controls.rewindTooltip
            onClicked: layer.controls.seekBySeconds(-layer.controls.seekSeconds)
        }
        IconButton {
            objectName: "playPause"
            icon: layer.controls.playing ? "pause" : "play_arrow"
            iconSize: 56
            tip: AppStrings.playPause
            onClicked: layer.controls.playPause()
        }
        IconButton {
            objectName: "stepForward"
            icon: layer.controls.stepSymbolNumber > 0
                  ? "forward_" + layer.controls.stepSymbolNumber : "fast_forward"
            iconSize: 36
            tip: layer.controls.forwardTooltip
            onClicked: layer.controls.seekBySeconds(layer.controls.seekSeconds)
        }
        IconButton {
            icon: "skip_next"
            iconSize: 36
            enabled: layer.hasNext
            tip: AppStrings.next
            onClicked: layer.nextRequested()
        }
    }

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
        spacing: 0

        Item {
            id: bar
            Layout.fillWidth: true
            implicitHeight: 32

            // The scrub preview above the thumb.
            Column {
                visible: layer.controls.scrubbing
                width: 160
                x: layer.controls.previewLeft(bar.width)
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 34
                SeekPreviewImage {
                    controller: layer.controls.previews
                    width: 160
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: scrubText.implicitWidth + 12
                    height: scrubText.implicitHeight + 6
                    radius: 6
                    color: Qt.rgba(0, 0, 0, 0.7)
                    Text {
                        id: scrubText
                        anchors.centerIn: parent
                        text: layer.controls.scrubLabel
                        color: "white"
                        font.pixelSize: 13
                    }
                }
            }

            // The buffer bar under the slider's track.
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                x: 24
                width: bar.width - 48
                height: 2
                color: Qt.rgba(1, 1, 1, 0.24)
                Rectangle {
                    width: parent.width * layer.controls.bufferedFraction
                    height: parent.height
                    color: Qt.rgba(1, 1, 1, 0.38)
                }
            }

            Rectangle {
                visible: layer.controls.hasLoopA
                x: layer.controls.markerLeft(layer.controls.loopAFraction, bar.width)
                anchors.verticalCenter: parent.verticalCenter
                width: 2
                height: 10
                color: layer.primary
            }
            Rectangle {
                visible: layer.controls.hasLoopB
                x: layer.controls.markerLeft(layer.controls.loopBFraction, bar.width)
                anchors.verticalCenter: parent.verticalCenter
                width: 2
                height: 10
                color: layer.primary
            }

            Slider {
                id: slider
                objectName: "seekSlider"
                anchors.fill: parent
                focusPolicy: Qt.NoFocus
                from: 0
                to: layer.controls.total
                value: layer.controls.current
                leftPadding: 24
                rightPadding: 24
                background: Item {
                    x: slider.leftPadding
                    y: slider.topPadding + slider.availableHeight / 2 - 1
                    width: slider.availableWidth
                    height: 2
                    Rectangle {
                        width: slider.visualPosition * parent.width
                        height: 2
                        color: layer.primary
                    }
                }
                handle: Rectangle {
                    x: slider.leftPadding + slider.visualPosition * slider.availableWidth - width / 2
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    width: 12
                    height: 12
                    radius: 6
                    color: layer.primary
                }
                onMoved: layer.controls.scrubTo(value)
                onPressedChanged: pressed ? layer.controls.scrubTo(value)
                                          : layer.controls.endScrub(value)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            spacing: 0

            Text {
                objectName: "timeText"
                Layout.fillWidth: true
                text: layer.controls.timeText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 12
            }
            IconButton {
                icon: layer.controls.loopStage === 2 ? "repeat_on" : "repeat"
                iconColor: layer.controls.loopStage > 0 ? layer.primary : "white"
                tip: layer.controls.loopTooltip
                onClicked: layer.controls.cycleLoop()
            }
            ToolButton {
                id: speedButton
                focusPolicy: Qt.NoFocus
                text: layer.controls.rateLabel
                palette.buttonText: "white"
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.speed
                onClicked: speedMenu.open()
                Menu {
                    id: speedMenu
                    y: -height
                    Repeater {
                        model: layer.controls.rates
                        MenuItem {
                            required property var modelData
                            height: 48
                            text: modelData.label
                            checkable: true
                            checked: modelData.rate === layer.controls.rate
                            onTriggered: layer.controls.setRate(modelData.rate)
                        }
                    }
                }
            }
            IconButton {
                icon: layer.controls.muted ? "volume_off" : "volume_up"
                tip: AppStrings.mute
                onClicked: layer.controls.toggleMute()
            }
            IconButton {
                icon: layer.fullscreen ? "fullscreen_exit" : "fullscreen"
                tip: AppStrings.fullscreen
                onClicked: layer.fullscreenToggled()
            }
        }
    }
}
