import QtQuick
import QtQuick.Controls
import Vexalune

// The full-screen video player: a page of a StackView. Pushed with the `route` playItems makes,
// or with the play list `items` (the value PlayerScreenState::itemsValue gives for a list of
// PlayItem) and `startIndex`, optional `shuffle` and `heroTag`. `maybePop()` is the back guard:
// the navigator's way back and the controls' back button both ask it, and it closes the page
// only outside full screen and the lock; `leaving()` closes the screen when the navigator closes
// the page without asking. All decisions are PlayerScreenState's; this file lays out its layers,
// from the bottom up, and binds them.
Rectangle {
    id: root

    property PlayerRoute route: null
    property var items: route ? route.itemsValue : undefined
    property int startIndex: route ? route.startIndex : 0
    property bool shuffle: route ? route.shuffle : false
    property string heroTag: route ? route.heroTag : ""

    readonly property alias screenState: screen
    // Emitted when the screen asks to be closed and no StackView holds it.
    signal closeRequested()

    color: "black"
    // The screen and everything it opens are drawn in the dark theme, whatever the mode.
    ThemeScope.dark: true

    function maybePop() {
        return screen.maybePop();
    }

    // The page is closed without asking (the navigator's pop to the first page): the screen
    // closes now, while the page still draws, as the back guard closes it.
    function leaving() {
        screen.dispose();
    }

    function popSelf() {
        const view = root.StackView.view;
        if (view) {
            view.pop(root, StackView.Immediate);
            view.pop();
        } else {
            root.closeRequested();
        }
    }


    function reclaimKeys() {
        // A sheet opened meanwhile (the menu's row leads to another) keeps the focus, and so
        // does anything else over the page (a picker, the subtitle search).
        const focused = root.Window.activeFocusItem;
        if (focused && focused !== root.Window.contentItem && !root.holds(focused)) {
            return;
        }
        if (!keys.activeFocus && !screen.sheetOpen()) {
            keys.forceActiveFocus();
        }
    }

    function holds(item) {
        for (let up = item; up; up = up.parent) {
            if (up === root) {
                return true;
            }
        }
        return false;
    }

    Component.onDestruction: screen.dispose()

    // "player keys": takes the focus when the screen is first shown.
    FocusScope {
        id: keys
        objectName: "playerKeys"
        anchors.fill: parent
        focus: true
        Keys.onPressed: (event) => { event.accepted = screen.handleKey(event.key, event.modifiers) }
        Component.onCompleted: forceActiveFocus()

        // The video: in a box of the aspect mode's shape (VideoLayout), mirrored, then turned
        // about its centre; the zoom and pan of the gestures act around it, clipped to the screen.
        Item {
            id: videoFrame
            objectName: "videoFrame"
            anchors.fill: parent
            clip: true
            Item {
                anchors.fill: parent
                transform: [
                    Scale {
                        origin.x: videoFrame.width / 2
                        origin.y: videoFrame.height / 2
                        xScale: screen.gestures.zoom
                        yScale: screen.gestures.zoom
                    },
                    Translate { x: screen.gestures.panX; y: screen.gestures.panY }
                ]
                MpvVideoItem {
                    id: video
                    objectName: "video"
                    readonly property rect box: VideoLayout.box(videoFrame.width, videoFrame.height,
                                                                screen.videoWidth, screen.videoHeight,
                                                                screen.picture.aspect,
                                                                screen.picture.rotation)
                    x: box.x
                    y: box.y
                    width: box.width
                    height: box.height
                    player: screen.player
                    transform: [
                        Scale {
                            origin.x: video.width / 2
                            xScale: screen.picture.mirror ? -1 : 1
                        },
                        Rotation {
                            origin.x: video.width / 2
                            origin.y: video.height / 2
                            angle: screen.picture.rotation * 90
                        }
                    ]
                }
                // The subtitles of the upright picture, in the view's place (zoomed and panned
                // with it); over a turned or mirrored picture the upright layer below draws them.
                SubtitleText {
                    objectName: "videoSubtitles"
                    anchors.fill: parent
                    overlay: screen.subtitles
                    visible: shownText.length > 0 && !screen.picture.turnedOrMirrored
                }
            }
        }

        // The subtitles drawn upright and unmirrored over a turned or mirrored picture.
        SubtitleText {
            objectName: "uprightSubtitles"
            anchors.fill: parent
            overlay: screen.subtitles
            visible: shownText.length > 0 && screen.picture.turnedOrMirrored
        }

        // Hidden layers are made only while they show: a page that opens on a video creates
        // none of them, so its first frame (and the video output it waits for) comes sooner.

        // The artwork of an audio item.
        Loader {
            anchors.centerIn: parent
            active: screen.isAudio
            sourceComponent: artwork
        }
        Component {
            id: artwork
            Column {
                width: keys.width - 64
                spacing: 20
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 132
                    height: 132
                    radius: 66
                    color: AppTheme.darkScheme.primaryContainer
                    AppIcon {
                        anchors.centerIn: parent
                        name: "music_note"
                        size: 64
                        color: AppTheme.darkScheme.onPrimaryContainer
                    }
                }
                Text {
                    width: parent.width
                    text: screen.title
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 16
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }

        // The opening picture, while the first item loads.
        Loader {
            anchors.fill: parent
            active: screen.heroPresent
            sourceComponent: hero
        }
        Component {
            id: hero
            EncodedImage {
                bytes: screen.heroPicture
                opacity: screen.loading ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 250 } }
            }
        }

        // The spinner.
        BusyIndicator {
            objectName: "spinner"
            anchors.centerIn: parent
            width: 76
            height: 76
            running: screen.spinnerVisible
            visible: screen.spinnerVisible
            palette.dark: Qt.rgba(1, 1, 1, 0.7)
        }

        // The application's screen brightness: black over the picture, under the indicators
        // and the controls.
        Rectangle {
            objectName: "dim"
            anchors.fill: parent
            color: "black"
            opacity: screen.dimOpacity
            visible: opacity > 0
        }

        // The gesture layer: taps, double taps, long presses, one-pointer drags and pinches,
        // each handed to PlayerGestures as it comes.
        Item {
            id: gestureLayer
            objectName: "gestureLayer"
            anchors.fill: parent
            // The floating picture takes no gestures: its double click is the window's own.
            visible: !screen.locked && !screen.pip
            TapHandler {
                objectName: "gestureTap"
                onTapped: (eventPoint) => {
                    if (tapCount === 2) {
                        screen.gestures.doubleTapDown(eventPoint.position.x, eventPoint.position.y);
                        screen.gestures.doubleTap(gestureLayer.width);
                    } else {
                        screen.gestures.tap();
                    }
                }
                onLongPressed: screen.gestures.longPressStart()
                onPressedChanged: if (!pressed) screen.gestures.longPressEnd()
                onCanceled: screen.gestures.longPressEnd()
            }
            DragHandler {
                id: dragGesture
                target: null
                maximumPointCount: 1
                onActiveChanged: {
                    if (active) {
                        screen.gestures.scaleStart(centroid.pressPosition.x, centroid.pressPosition.y);
                    } else {
                        screen.gestures.scaleEnd();
                    }
                }
                onTranslationChanged: {
                    if (active) {
                        screen.gestures.scaleUpdate(1, centroid.pressPosition.x + translation.x,
                                                    centroid.pressPosition.y + translation.y, 1,
                                                    gestureLayer.width, gestureLayer.height);
                    }
                }
            }
            PinchHandler {
                target: null
                minimumPointCount: 2
                maximumPointCount: 2
                onActiveChanged: {
                    if (active) {
                        screen.gestures.scaleStart(centroid.position.x, centroid.position.y);
                    } else {
                        screen.gestures.scaleEnd();
                    }
                }
                onUpdated: {
                    if (active) {
                        screen.gestures.scaleUpdate(2, centroid.position.x, centroid.position.y,
                                                    activeScale, gestureLayer.width,
                                                    gestureLayer.height);
                    }
                }
            }
        }

        // The brightness or volume bar, the seek indicator and the hold pill.
        PlayerIndicators {
            anchors.fill: parent
            visible: !screen.pip
            gestures: screen.gestures
            previews: screen.previews
        }

        // The controls.
        PlayerControls {
            id: controlsLayer
            objectName: "controls"
            anchors.fill: parent
            controls: screen.controls
            title: screen.title
            hasPrevious: screen.canPrevious
            hasNext: screen.canNext
            fullscreen: screen.fullscreen
            // The error view stands where the centre row would be.
            centreShown: !screen.errorVisible
            primary: AppTheme.darkScheme.primary
            opacity: screen.controlsShown ? 1 : 0
            enabled: screen.controlsShown
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            onBackRequested: screen.maybePop()
            onMenuRequested: screen.openMenu()
            onLockRequested: screen.lock()
            onPreviousRequested: screen.playPrevious()
            onNextRequested: screen.playNext()
            onFullscreenToggled: screen.toggleFullscreen()
            onPointerDown: screen.controlsPointerDown()
            onPointerUp: screen.controlsPointerUp()
        }

        // The error view.
        Loader {
            anchors.centerIn: parent
            active: screen.errorVisible
            sourceComponent: errorView
        }
        Component {
            id: errorView
            GlassPanel {
                objectName: "errorView"
                width: Math.min(keys.width - 64, implicitWidth)
                dark: true
                borderRadius: 16
                leftPadding: 24
                rightPadding: 24
                topPadding: 20
                bottomPadding: 16
                blur: 18
                Column {
                    spacing: 8
                    AppIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "error_outline"
                        size: 40
                        color: Qt.rgba(1, 1, 1, 0.7)
                    }
                    Text {
                        objectName: "errorTitle"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: screen.errorTitle
                        color: "white"
                        font.weight: Font.DemiBold
                        horizontalAlignment: Text.AlignHCenter
                    }
                    Text {
                        visible: screen.errorHint.length > 0
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: screen.errorHint
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: 13
                        horizontalAlignment: Text.AlignHCenter
                    }
                    Button {
                        objectName: "tryAgain"
                        anchors.horizontalCenter: parent.horizontalCenter
                        focusPolicy: Qt.NoFocus
                        flat: true
                        onClicked: screen.retry()
                        contentItem: Row {
                            spacing: 8
                            AppIcon {
                                name: "refresh"
                                size: 18
                                color: AppTheme.darkScheme.primary
                            }
                            Text {
                                text: AppStrings.tryAgain
                                color: AppTheme.darkScheme.primary
                                font.weight: Font.Medium
                            }
                        }
                    }
                }
            }
        }

        // The floating picture's restore control: the whole window back where it was.
        ToolButton {
            objectName: "pipRestore"
            anchors { right: parent.right; top: parent.top; margins: 4 }
            visible: screen.pip
            focusPolicy: Qt.NoFocus
            onClicked: screen.leavePip()
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.restoreWindow
            contentItem: AppIcon { name: "open_in_full"; size: 20; color: "white" }
            background: Rectangle { radius: height / 2; color: Qt.rgba(0, 0, 0, 0.5) }
        }

        // The cast overlay, in place of the picture while a cast runs.
        Loader {
            anchors.fill: parent
            active: screen.casting
            sourceComponent: castOverlay
        }
        Component {
            id: castOverlay
            CastOverlay {
                deviceName: screen.castDevice
                title: screen.title
                playing: screen.castPlaying
                onBack: screen.maybePop()
                onPlayPause: screen.toggleCastPlayback()
                onStop: screen.stopCast()
            }
        }

        // The clip being saved: its share cut so far, until its outcome's message.
        Rectangle {
            objectName: "clipProgress"
            visible: screen.clipProgress >= 0
            // Below the top bar, clear of the title and its buttons.
            anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 72 }
            width: 260
            height: clipColumn.implicitHeight + 24
            radius: 12
            color: Qt.rgba(0, 0, 0, 0.6)
            Column {
                id: clipColumn
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 8
                Text {
                    text: AppStrings.savingClip
                    color: "white"
                    font.pixelSize: 14
                }
                ProgressBar {
                    objectName: "clipProgressBar"
                    width: parent.width
                    value: Math.max(0, screen.clipProgress)
                }
            }
        }

        // The lock layer.
        Loader {
            anchors.fill: parent
            active: screen.locked
            sourceComponent: lockLayer
        }
        Component {
            id: lockLayer
            MouseArea {
                objectName: "lockLayer"
                onClicked: screen.showUnlockBriefly()
                Button {
                    objectName: "unlock"
                    anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 32 }
                    focusPolicy: Qt.NoFocus
                    contentItem: Row {
                        spacing: 8
                        AppIcon {
                            name: "lock_open"
                            size: 18
                            color: AppTheme.darkScheme.onSecondaryContainer
                        }
                        Text {
                            text: AppStrings.tapToUnlock
                            color: AppTheme.darkScheme.onSecondaryContainer
                            font.weight: Font.Medium
                        }
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: AppTheme.darkScheme.secondaryContainer
                    }
                    opacity: screen.unlockVisible ? 1 : 0
                    enabled: screen.unlockVisible
                    Behavior on opacity { NumberAnimation { duration: 200 } }
                    onClicked: screen.unlock()
                }
            }
        }

        // The desktop's mouse region: movement shows the controls; the cursor hides with them.
        Item {
            objectName: "mouseRegion"
            anchors.fill: parent
            visible: screen.desktop
            HoverHandler {
                objectName: "mouseHover"
                cursorShape: screen.cursorVisible ? Qt.ArrowCursor : Qt.BlankCursor
                onPointChanged: screen.mouseMoved(point.position.x, point.position.y)
            }
        }
    }

    // Last, so that it goes after the layers that bind to it when the page is destroyed.
    PlayerScreenState {
        id: screen
        items: root.items
        startIndex: root.startIndex
        shuffle: root.shuffle
        heroTag: root.heroTag
        onPopRequested: root.popSelf()
        onPopAllRequested: root.popSelf()
        onReclaimKeysRequested: Qt.callLater(root.reclaimKeys)
        // Short messages ("File not found") show in the window's snackbar, which outlives the page.
        onMessageRequested: (text) => Snackbars.show(text)
    }
}
