import QtQuick
import QtQuick.Controls
import Vexalune

// The music player page: the song of the music controller (read from NowPlaying) over its
// backdrop, in the tall layout (a scrolling column: top bar, deck, panel) or, when wider than
// high, the wide one (the deck left, the panel right); the cast overlay over everything while a
// cast runs. Pushed with no properties by playItems and the mini player; it closes itself, and
// whatever it opened, when music stops. Decisions are MusicPlayerScreenState's; this file lays
// out and binds.
Rectangle {
    id: root
    objectName: "musicPlayerScreen"

    property var result
    readonly property alias screenState: screen
    // Emitted when the screen asks to be closed and no StackView holds it.
    signal closeRequested()

    readonly property color accent: screen.theme.primary
    readonly property color dimmed: Qt.rgba(1, 1, 1, 0.7)
    readonly property bool libraryLook: screen.look === "cover" || screen.look === "full"
    readonly property bool hasArt: NowPlaying.hasArt
    readonly property bool fullBackdrop: screen.look === "full" && !screen.showLyrics && hasArt
    // The turning record's turn, 0..1 a cycle (one turn in 24 s while the song plays).
    property real spin: 0
    readonly property bool recordLook: !libraryLook && !screen.showLyrics

    color: "black"
    ThemeScope.dark: true

    function popSelf() {
        const view = root.StackView.view;
        if (view) {
            // Everything pushed above the page (the lyrics editor) goes with it.
            view.pop(root, StackView.Immediate);
            view.pop();
        } else {
            root.closeRequested();
        }
    }

    // Takes the keys back after a sheet, unless something over the page (the next sheet or
    // dialog, a picker) holds them.
    function reclaimKeys() {
        const focused = root.Window.activeFocusItem;
        if (screen.closing || (focused && focused !== root.Window.contentItem && !root.holds(focused))) {
            return;
        }
        keys.forceActiveFocus();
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
    StackView.onActivated: keys.forceActiveFocus()

    // Runs while the record shows, and stands where it is while the song is paused.
    NumberAnimation on spin {
        from: 0
        to: 1
        duration: 24000
        loops: Animation.Infinite
        running: root.recordLook
        paused: running && !NowPlaying.playing
    }

    // ---- the backdrop ----
    Loader {
        anchors.fill: parent
        sourceComponent: root.fullBackdrop ? fullBackdrop : plainBackdrop
    }
    Component {
        id: fullBackdrop
        Item {
            objectName: "fullBackdrop"
            Image {
                anchors.fill: parent
                source: NowPlaying.artSource
                fillMode: Image.PreserveAspectCrop
                verticalAlignment: Image.AlignTop
                asynchronous: true
                opacity: status === Image.Ready ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 600 } }
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.45) }
                    GradientStop { position: 0.25; color: Qt.rgba(0, 0, 0, 0.10) }
                    GradientStop { position: 0.6; color: Qt.rgba(0, 0, 0, 0.70) }
                    GradientStop { position: 0.85; color: Qt.rgba(0, 0, 0, 0.95) }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.95) }
                }
            }
        }
    }
    // The ordinary backdrop: the song's blurred art, or the aura of its accent without art.
    Component {
        id: plainBackdrop
        MusicBackdrop {
            objectName: "musicBackdrop"
            art: NowPlaying.art
            color: root.accent
        }
    }

    // ---- the content ----
    FocusScope {
        id: keys
        objectName: "musicPlayerKeys"
        anchors.fill: parent
        focus: true
        Keys.onPressed: (event) => { event.accepted = screen.handleKey(event.key) }
        Component.onCompleted: forceActiveFocus()

        Loader {
            id: layout
            anchors.fill: parent
            sourceComponent: screen.wideLayout(width, height) ? wideLayout : tallLayout
        }
    }

    Component {
        id: tallLayout
        Flickable {
            id: tall
            objectName: "tallLayout"
            readonly property real side: screen.deckSide(width, height)
            contentWidth: width
            contentHeight: Math.max(height, tallColumn.implicitHeight)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Item {
                id: tallColumn
                width: tall.width
                height: tall.contentHeight
                implicitHeight: tallTop.height + tallDeck.height + tallPanel.implicitHeight + 32
                TopBar { id: tallTop; width: parent.width }
                Loader {
                    id: tallDeck
                    objectName: "deck"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: tallTop.height + (parent.height - tallTop.height - tallPanel.height - height) / 2
                    width: tall.side
                    height: tall.side
                    sourceComponent: deck
                }
                Panel {
                    id: tallPanel
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    anchors.margins: 16
                }
            }
        }
    }

    Component {
        id: wideLayout
        Item {
            objectName: "wideLayout"
            TopBar { id: wideTop; width: parent.width }
            Item {
                id: leftHalf
                anchors { left: parent.left; top: wideTop.bottom; bottom: parent.bottom }
                width: parent.width / 2
                Loader {
                    objectName: "deck"
                    anchors.centerIn: parent
                    width: Math.max(0, Math.min(parent.width, parent.height) - 32)
                    height: width
                    sourceComponent: deck
                }
            }
            Flickable {
                anchors { left: leftHalf.right; right: parent.right; top: wideTop.bottom; bottom: parent.bottom }
                contentWidth: width
                contentHeight: Math.max(height, widePanel.implicitHeight + 32)
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Panel {
                    id: widePanel
                    width: Math.min(420, parent.width - 32)
                    x: (parent.width - width) / 2
                    y: Math.max(16, (parent.height - implicitHeight) / 2)
                }
            }
        }
    }

    // ---- the top bar ----
    component TopBar: Item {
        implicitHeight: 56
        ToolButton {
            objectName: "musicBack"
            anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
            focusPolicy: Qt.NoFocus
            onClicked: Navigator.pop()
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.back
            contentItem: AppIcon { name: "keyboard_arrow_down"; size: 30; color: "white" }
        }
        Column {
            anchors.centerIn: parent
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: AppStrings.nowPlayingHeading.toUpperCase()
                color: root.dimmed
                font.pixelSize: 12
                font.letterSpacing: 1.5
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "queuePlace"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: NowPlaying.count >= 2
                text: AppStrings.queuePlace(NowPlaying.index + 1, NowPlaying.count)
                color: root.dimmed
                font.pixelSize: 12
            }
        }
        ToolButton {
            objectName: "musicMore"
            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
            focusPolicy: Qt.NoFocus
            onClicked: screen.openMenu()
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.moreTooltip
            contentItem: AppIcon { name: "more_vert"; color: "white" }
        }
    }

    // ---- the deck ----
    Component {
        id: deck
        Item {
            id: deckArea
            // The record seeks by its ring; the other decks have the seek bar below them.
            Loader {
                id: deckBody
                anchors { left: parent.left; right: parent.right; top: parent.top }
                anchors.bottom: root.recordLook ? parent.bottom : seek.top
                sourceComponent: screen.showLyrics ? lyricsPane
                               : screen.look === "full" ? fullDeck
                               : screen.look === "cover" ? coverDeck
                               : recordDeck
            }
            SeekBar {
                id: seek
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                visible: !root.recordLook
            }
        }
    }
    // The lyrics pane: its lines follow the position; a tapped line seeks a little after its
    // time; finding, editing and removing go to the screen and NowPlaying.
    Component {
        id: lyricsPane
        LyricsView {
            objectName: "lyricsPane"
            lyricsText: NowPlaying.lyricsText
            loading: NowPlaying.lyricsLoading || screen.findingLyrics
            position: NowPlaying.position
            offset: NowPlaying.lyricsOffset
            accent: root.accent
            canRemove: NowPlaying.hasLyrics
            onNudge: (deltaMs) => NowPlaying.nudgeLyrics(deltaMs)
            onSeek: (positionMs) => screen.seekToLyric(positionMs)
            onFind: screen.findLyrics()
            onEdit: NowPlaying.editLyrics()
            onRemove: NowPlaying.removeLyrics()
        }
    }
    Component {
        id: coverDeck
        CoverSquare { objectName: "coverDeck" }
    }
    // The turning record inside its ring of bars; the ring shows the drag while it lasts and
    // seeks where it is let go.
    Component {
        id: recordDeck
        MusicDeck {
            objectName: "recordDeck"
            art: root.hasArt ? NowPlaying.art : null
            songId: NowPlaying.songId
            color: root.accent
            playing: NowPlaying.playing
            spin: root.spin
            spectrum: NowPlaying.spectrum
            position: function () { return NowPlaying.positionNow() }
            progress: screen.dragging ? screen.dragFraction
                                      : screen.seekValue(NowPlaying.position, NowPlaying.duration)
            canSeek: NowPlaying.duration > 0
            onScrub: (fraction) => screen.scrub(fraction)
            onSeek: (fraction) => screen.seekToFraction(fraction)
            onScrubEnd: screen.endScrub()
            onTogglePlay: NowPlaying.playOrPause()
        }
    }
    Component {
        id: fullDeck
        Item {
            objectName: "fullDeck"
            TapHandler { onTapped: NowPlaying.playOrPause() }
        }
    }

    component CoverSquare: Item {
        Rectangle {
            id: cover
            readonly property real side: Math.min(parent.width, parent.height) - 8
            anchors.centerIn: parent
            width: side
            height: side
            radius: 20
            color: screen.theme.primaryContainer
            clip: true
            AppIcon {
                anchors.centerIn: parent
                visible: !root.hasArt
                name: "music_note"
                size: cover.side * 0.4
                color: screen.theme.onPrimaryContainer
            }
            Image {
                anchors.fill: parent
                visible: root.hasArt
                source: NowPlaying.artSource
                sourceSize.width: 880
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                opacity: status === Image.Ready ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 350 } }
            }
            TapHandler { onTapped: NowPlaying.playOrPause() }
        }
    }

    // The seek bar: the drag while it lasts, the position otherwise; a release seeks.
    component SeekBar: Slider {
        id: bar
        objectName: "seekBar"
        implicitHeight: 40
        from: 0
        to: 1
        focusPolicy: Qt.NoFocus
        enabled: NowPlaying.duration > 0
        onMoved: screen.scrub(value)
        onPressedChanged: if (!pressed) screen.seekToFraction(value)
        Binding on value {
            when: !bar.pressed
            value: screen.seekValue(NowPlaying.position, NowPlaying.duration)
            restoreMode: Binding.RestoreNone
        }
        background: Rectangle {
            x: bar.leftPadding
            y: bar.topPadding + (bar.availableHeight - height) / 2
            width: bar.availableWidth
            height: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.2)
            Rectangle {
                width: bar.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: bar.enabled ? root.accent : Qt.rgba(1, 1, 1, 0.3)
            }
        }
        handle: Rectangle {
            x: bar.leftPadding + bar.visualPosition * (bar.availableWidth - width)
            y: bar.topPadding + (bar.availableHeight - height) / 2
            width: bar.pressed ? 18 : 14
            height: width
            radius: width / 2
            color: root.accent
            visible: bar.enabled
        }
    }

    // ---- the panel: time, titles, controls, tools ----
    component Panel: Column {
        spacing: 16

        Text {
            objectName: "timeText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.StyledText
            font.weight: Font.DemiBold
            color: "white"
            text: {
                const now = screen.dragging
                    ? "<font color='" + root.accent + "'>"
                      + screen.timeText(NowPlaying.duration * screen.dragFraction) + "</font>"
                    : screen.timeText(NowPlaying.position);
                return NowPlaying.duration > 0
                    ? now + "<font color='#8cffffff'>&nbsp;&nbsp;/&nbsp;&nbsp;"
                      + screen.timeText(NowPlaying.duration) + "</font>"
                    : now;
            }
        }

        Column {
            id: titles
            width: parent.width
            spacing: 4
            // The titles fade in when the song changes.
            NumberAnimation on opacity { id: titlesIn; from: 0; to: 1; duration: 300; running: false }
            Connections {
                target: NowPlaying
                function onSongIdChanged() { titlesIn.restart() }
            }
            Text {
                objectName: "songTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: NowPlaying.title
                color: "white"
                font.pixelSize: 22
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                objectName: "songSubtitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                visible: text.length > 0
                text: NowPlaying.subtitle
                color: root.dimmed
                font.pixelSize: 15
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Row {
            id: controls
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Math.max(4, (parent.width - 5 * 56 - 16) / 4)
            IconControl {
                objectName: "shuffle"
                tip: AppStrings.shuffle
                glyph: "shuffle"
                tint: NowPlaying.shuffle ? root.accent : root.dimmed
                enabled: NowPlaying.count >= 2
                onClicked: NowPlaying.setShuffle(!NowPlaying.shuffle)
            }
            IconControl {
                objectName: "previous"
                tip: AppStrings.previous
                glyph: "skip_previous"
                iconSize: 40
                onClicked: NowPlaying.skipPrevious()
            }
            Item {
                width: 72
                height: 72
                anchors.verticalCenter: parent.verticalCenter
                BusyIndicator {
                    objectName: "loadingRing"
                    anchors.centerIn: parent
                    width: 84
                    height: 84
                    running: NowPlaying.loading
                    visible: running
                }
                RoundButton {
                    id: playButton
                    objectName: "playPause"
                    anchors.fill: parent
                    focusPolicy: Qt.NoFocus
                    onClicked: NowPlaying.playOrPause()
                    ToolTip.visible: hovered
                    ToolTip.text: AppStrings.playPause
                    background: Rectangle { radius: width / 2; color: root.accent }
                    contentItem: AppIcon {
                        name: NowPlaying.playing ? "pause" : "play_arrow"
                        size: 40
                        color: screen.theme.onPrimary
                        scale: playButton.iconScale
                    }
                    // The icon scales in when playing changes.
                    property real iconScale: 1
                    NumberAnimation on iconScale { id: popIn; from: 0.6; to: 1; duration: 180; running: false }
                    Connections {
                        target: NowPlaying
                        function onPlayingChanged() { popIn.restart() }
                    }
                }
            }
            IconControl {
                objectName: "next"
                tip: AppStrings.next
                glyph: "skip_next"
                iconSize: 40
                enabled: NowPlaying.canNext || (NowPlaying.repeat === 2 && NowPlaying.count >= 2)
                onClicked: NowPlaying.skipNext()
            }
            IconControl {
                objectName: "repeat"
                tip: AppStrings.repeat + ": " + screen.repeatLabel(NowPlaying.repeat)
                glyph: NowPlaying.repeat === 1 ? "repeat_one" : "repeat"
                tint: NowPlaying.repeat === 0 ? root.dimmed : root.accent
                onClicked: NowPlaying.cycleRepeat()
            }
        }

        GlassPanel {
            objectName: "tools"
            width: parent.width
            height: 56
            dark: true
            borderRadius: 28
            Row {
                id: tools
                anchors.centerIn: parent
                readonly property int count: screen.librarySong ? 6 : 5
                spacing: Math.max(0, (parent.width - 24 - count * 44) / Math.max(1, count - 1))
                IconControl {
                    objectName: "favorite"
                    visible: screen.librarySong
                    tip: screen.favorite ? AppStrings.removeFromFavorites : AppStrings.addToFavorites
                    glyph: screen.favorite ? "favorite" : "favorite_border"
                    tint: screen.favorite ? root.accent : root.dimmed
                    onClicked: screen.toggleFavorite()
                }
                IconControl {
                    objectName: "lyrics"
                    tip: AppStrings.lyricsAction
                    glyph: "lyrics"
                    tint: screen.showLyrics ? root.accent : root.dimmed
                    onClicked: screen.toggleLyrics()
                }
                IconControl {
                    objectName: "queue"
                    tip: AppStrings.queue
                    glyph: "queue_music"
                    tint: root.dimmed
                    onClicked: screen.openQueueSheet()
                }
                IconControl {
                    objectName: "sleep"
                    tip: AppStrings.sleepTimer
                    glyph: "bedtime"
                    tint: NowPlaying.sleepActive ? root.accent : root.dimmed
                    onClicked: screen.openSleepSheet()
                }
                IconControl {
                    objectName: "equalizer"
                    tip: AppStrings.equalizer
                    glyph: "equalizer"
                    tint: NowPlaying.eqPreset !== 0 || NowPlaying.customEq ? root.accent : root.dimmed
                    onClicked: screen.openEqSheet()
                }
                IconControl {
                    objectName: "speed"
                    tip: AppStrings.speed
                    glyph: "speed"
                    tint: NowPlaying.rate !== 1.0 ? root.accent : root.dimmed
                    onClicked: screen.openSpeedSheet()
                }
            }
        }
    }

    // An icon button of the controls and the tool row.
    component IconControl: ToolButton {
        id: control
        property string tip
        property string glyph
        property color tint: "white"
        property real iconSize: 26
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        focusPolicy: Qt.NoFocus
        ToolTip.visible: hovered && tip.length > 0
        ToolTip.text: tip
        contentItem: AppIcon {
            name: control.glyph
            size: control.iconSize
            color: control.enabled ? control.tint : Qt.rgba(1, 1, 1, 0.3)
        }
    }

    // ---- the cast overlay ----
    Loader {
        anchors.fill: parent
        active: NowPlaying.casting
        sourceComponent: castOverlay
    }
    Component {
        id: castOverlay
        CastOverlay {
            deviceName: NowPlaying.castDevice
            title: NowPlaying.title
            playing: NowPlaying.castPlaying
            onBack: Navigator.pop()
            onPlayPause: NowPlaying.toggleCastPlayback()
            onStop: NowPlaying.stopCast()
        }
    }

    // Last, so that it goes after the layers that bind to it when the page is destroyed.
    MusicPlayerScreenState {
        id: screen
        onCloseRequested: root.popSelf()
        onReclaimKeysRequested: Qt.callLater(root.reclaimKeys)
    }
}
