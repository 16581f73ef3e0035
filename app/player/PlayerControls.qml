pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vexalune

// The player's control layer over the picture: top bar, centre row and bottom bar with the seek
// slider. Everything it shows comes from PlayerControlsState; the screen decides what back,
// previous, next, menu, lock and full screen do.
Item {
    id: controlsView

    required property PlayerControlsState controls
    property string title
    property bool hasPrevious
    property bool hasNext
    property bool fullscreen
    // Whether the centre row (previous, step back, play, step forward, next) shows.
    property bool centreShown: true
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
        property string symbol
        property real iconSize: 24
        property color iconColor: "white"
        property string tip
        focusPolicy: Qt.NoFocus
        implicitWidth: iconSize + 24
        implicitHeight: iconSize + 24
        contentItem: AppIcon {
            name: button.symbol
            size: button.iconSize
            color: button.enabled ? button.iconColor : Qt.rgba(1, 1, 1, 0.24)
        }
        Accessible.name: tip
        ToolTip.visible: hovered && tip.length > 0
        ToolTip.text: tip
        ToolTip.delay: 500
    }

    PointHandler {
        onActiveChanged: active ? controlsView.pointerDown() : controlsView.pointerUp()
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
            symbol: "arrow_back"
            tip: AppStrings.back
            onClicked: controlsView.backRequested()
        }
        Text {
            Layout.fillWidth: true
            text: controlsView.title
            color: "white"
            font.pixelSize: 16
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        IconButton {
            objectName: "subtitlesButton"
            visible: controlsView.controls.showSubtitlesButton
            symbol: "subtitles"
            iconColor: controlsView.controls.subtitleActive ? controlsView.primary : "white"
            tip: AppStrings.subtitles
            onClicked: controlsView.controls.openSubtitleSheet()
        }
        IconButton {
            symbol: "lock"
            tip: AppStrings.lockScreen
            onClicked: controlsView.lockRequested()
        }
        IconButton {
            objectName: "menuButton"
            symbol: "more_vert"
            tip: AppStrings.moreOptions
            onClicked: controlsView.menuRequested()
        }
    }

    RowLayout {
        objectName: "centreControls"
        anchors.centerIn: parent
        spacing: 16
        visible: controlsView.centreShown

        IconButton {
            symbol: "skip_previous"
            iconSize: 36
            enabled: controlsView.hasPrevious
            tip: AppStrings.previous
            onClicked: controlsView.previousRequested()
        }
        IconButton {
            objectName: "stepBack"
            symbol: controlsView.controls.stepSymbolNumber > 0
                  ? "replay_" + controlsView.controls.stepSymbolNumber : "fast_rewind"
            iconSize: 36
            tip: controlsView.controls.rewindTooltip
            onClicked: controlsView.controls.seekBySeconds(-controlsView.controls.seekSeconds)
        }
        IconButton {
            objectName: "playPause"
            symbol: controlsView.controls.playing ? "pause" : "play_arrow"
            iconSize: 56
            tip: AppStrings.playPause
            onClicked: controlsView.controls.playPause()
        }
        IconButton {
            objectName: "stepForward"
            symbol: controlsView.controls.stepSymbolNumber > 0
                  ? "forward_" + controlsView.controls.stepSymbolNumber : "fast_forward"
            iconSize: 36
            tip: controlsView.controls.forwardTooltip
            onClicked: controlsView.controls.seekBySeconds(controlsView.controls.seekSeconds)
        }
        IconButton {
            symbol: "skip_next"
            iconSize: 36
            enabled: controlsView.hasNext
            tip: AppStrings.next
            onClicked: controlsView.nextRequested()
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
                visible: controlsView.controls.scrubbing
                width: 160
                x: controlsView.controls.previewLeft(bar.width)
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 34
                SeekPreviewImage {
                    controller: controlsView.controls.previews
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
                        text: controlsView.controls.scrubLabel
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
                    width: parent.width * controlsView.controls.bufferedFraction
                    height: parent.height
                    color: Qt.rgba(1, 1, 1, 0.38)
                }
            }

            Rectangle {
                visible: controlsView.controls.hasLoopA
                x: controlsView.controls.markerLeft(controlsView.controls.loopAFraction, bar.width)
                anchors.verticalCenter: parent.verticalCenter
                width: 2
                height: 10
                color: controlsView.primary
            }
            Rectangle {
                visible: controlsView.controls.hasLoopB
                x: controlsView.controls.markerLeft(controlsView.controls.loopBFraction, bar.width)
                anchors.verticalCenter: parent.verticalCenter
                width: 2
                height: 10
                color: controlsView.primary
            }

            Slider {
                id: slider
                objectName: "seekSlider"
                anchors.fill: parent
                focusPolicy: Qt.NoFocus
                from: 0
                to: controlsView.controls.total
                value: controlsView.controls.current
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
                        color: controlsView.primary
                    }
                }
                handle: Rectangle {
                    x: slider.leftPadding + slider.visualPosition * slider.availableWidth - width / 2
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    width: 12
                    height: 12
                    radius: 6
                    color: controlsView.primary
                }
                onMoved: controlsView.controls.scrubTo(value)
                onPressedChanged: pressed ? controlsView.controls.scrubTo(value)
                                          : controlsView.controls.endScrub(value)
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
                text: controlsView.controls.timeText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 12
            }
            IconButton {
                symbol: controlsView.controls.loopStage === 2 ? "repeat_on" : "repeat"
                iconColor: controlsView.controls.loopStage > 0 ? controlsView.primary : "white"
                tip: controlsView.controls.loopTooltip
                onClicked: controlsView.controls.cycleLoop()
            }
            ToolButton {
                id: speedButton
                focusPolicy: Qt.NoFocus
                text: controlsView.controls.rateLabel
                palette.buttonText: "white"
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.speed
                onClicked: speedMenu.open()
                Menu {
                    id: speedMenu
                    objectName: "speedMenu"
                    y: -height
                    Repeater {
                        model: controlsView.controls.rates
                        MenuItem {
                            required property real modelData
                            height: 48
                            text: controlsView.controls.rateText(modelData)
                            checkable: true
                            checked: modelData === controlsView.controls.rate
                            onTriggered: controlsView.controls.setRate(modelData)
                        }
                    }
                }
            }
            IconButton {
                symbol: controlsView.controls.muted ? "volume_off" : "volume_up"
                tip: AppStrings.mute
                onClicked: controlsView.controls.toggleMute()
            }
            IconButton {
                symbol: controlsView.fullscreen ? "fullscreen_exit" : "fullscreen"
                tip: AppStrings.fullscreen
                onClicked: controlsView.fullscreenToggled()
            }
        }
    }
}
