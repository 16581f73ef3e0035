pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Vexalune

// The lyrics pane: a progress circle while loading, an invitation to find or write lyrics when
// there are none, else the lines, the current one of synced lyrics kept in the middle while the
// song plays, with the timing row and the menu. The caller passes the lyrics and the position
// and does the work the signals ask for.
Item {
    id: view

    // The lyrics' text ("" for none), as NowPlaying.lyricsText.
    property string lyricsText
    property bool loading: false
    // In milliseconds.
    property real position: 0
    property real offset: 0
    property color accent: AppTheme.primary
    // Offers "Remove lyrics" in the menu.
    property bool canRemove: false

    // A change of the offset (ms), the position a tapped line starts at (ms), and the menu's and
    // the empty state's actions.
    signal nudge(real deltaMs)
    signal seek(real positionMs)
    signal find()
    signal edit()
    signal remove()

    // Centres the current line; jump: at once, else animated. Nothing while the user's own
    // scroll holds the lines or when there is no current line.
    function centre(jump) {
        if (!view.visible || !lines.visible || lyricsState.currentIndex < 0
                || lyricsState.currentIndex >= lines.count || !lyricsState.mayCentre()) {
            return;
        }
        centring.stop();
        lines.forceLayout();
        const from = lines.contentY;
        lines.positionViewAtIndex(lyricsState.currentIndex, ListView.Center);
        if (jump) {
            return;
        }
        const to = lines.contentY;
        lines.contentY = from;
        centring.from = from;
        centring.to = to;
        centring.start();
    }

    LyricsViewState {
        id: lyricsState
        objectName: "lyricsState"
        lyricsText: view.lyricsText
        position: view.position
        offset: view.offset
        // After the next frame, so the lines are laid out.
        onCentreRequested: (jump) => Qt.callLater(view.centre, jump)
        // New lyrics start from the top; a centring of the old ones must not carry on.
        onLyricsChanged: {
            centring.stop();
            lines.forceLayout();
            lines.positionViewAtBeginning();
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: view.loading
        running: visible
        palette.dark: view.accent
    }

    Column {
        objectName: "lyricsNone"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        visible: !view.loading && !lyricsState.hasLyrics
        spacing: 16

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "lyrics"
            font.pixelSize: 64
            color: Qt.rgba(1, 1, 1, 0.6)
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: AppStrings.lyricsNoneYet
            color: "white"
            font.pixelSize: 16
        }
        Button {
            objectName: "lyricsFind"
            anchors.horizontalCenter: parent.horizontalCenter
            highlighted: true
            icon.name: "search"
            text: AppStrings.lyricsFindOnline
            onClicked: view.find()
        }
        Button {
            objectName: "lyricsEdit"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            text: AppStrings.lyricsEdit
            onClicked: view.edit()
        }
    }

    // The mask of the lines' edge fade: opaque in the middle, clear at the top and bottom.
    Rectangle {
        id: edgeFade
        anchors.fill: lines
        visible: false
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.12; color: "white" }
            GradientStop { position: 0.88; color: "white" }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    ListView {
        id: lines
        objectName: "lyricsLines"
        anchors.fill: parent
        visible: !view.loading && lyricsState.hasLyrics
        clip: true
        model: lyricsState
        cacheBuffer: 2000
        boundsBehavior: Flickable.StopAtBounds
        // The column fades out towards its top and bottom edges (a shader: the software
        // renderer draws the lines unfaded).
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: OpacityMask { maskSource: edgeFade }
        // Room above the first and below the last line, so both can reach the middle.
        topMargin: lyricsState.synced ? lines.height * 0.42 : 56
        bottomMargin: lyricsState.synced ? lines.height * 0.42 : 24

        // Only the user's drags and flicks hold the lines; the centring animation moves
        // contentY without starting a movement.
        onMovementStarted: lyricsState.noteManualScroll()
        onMovementEnded: lyricsState.noteManualScroll()
        onFlickStarted: lyricsState.noteManualScroll()
        onDraggingChanged: lyricsState.noteManualScroll()

        NumberAnimation {
            id: centring
            target: lines
            property: "contentY"
            duration: 350
            easing.type: Easing.OutCubic
        }

        delegate: Text {
            id: line

            required property int index
            // The row's roles; a role property named "text" would shadow the Text's own and
            // draw nothing.
            required property var model
            required property real time

            readonly property bool current: line.index === lyricsState.currentIndex

            objectName: "lyricsLine:" + line.index
            text: line.model.text
            width: lines.width - 48
            x: 24
            topPadding: 6
            bottomPadding: 6
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "white"
            opacity: !lyricsState.synced ? 0.85 : line.current ? 1 : 0.45
            font.pixelSize: !lyricsState.synced ? 18 : line.current ? 24 : 18
            font.weight: line.current ? Font.Bold : Font.Normal

            Behavior on opacity { NumberAnimation { duration: 200 } }
            Behavior on font.pixelSize { NumberAnimation { duration: 200 } }

            TapHandler {
                enabled: line.time >= 0
                onTapped: {
                    const target = lyricsState.seekTargetOf(line.index);
                    if (target >= 0) {
                        view.seek(target);
                    }
                }
            }
        }
    }

    Row {
        objectName: "lyricsTiming"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 4
        visible: !view.loading && lyricsState.synced
        spacing: 0

        ToolButton {
            objectName: "lyricsLater"
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { name: "remove_circle_outline"; color: "white" }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.lyricsShowLater
            onClicked: view.nudge(-500)
        }
        Text {
            objectName: "lyricsOffset"
            anchors.verticalCenter: parent.verticalCenter
            text: lyricsState.offsetText
            color: view.offset === 0 ? Qt.rgba(1, 1, 1, 0.5) : view.accent
            font.pixelSize: 13
        }
        ToolButton {
            objectName: "lyricsSooner"
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { name: "add_circle_outline"; color: "white" }
            ToolTip.visible: hovered
            ToolTip.text: AppStrings.lyricsShowSooner
            onClicked: view.nudge(500)
        }
    }

    ToolButton {
        id: more
        objectName: "lyricsMenuButton"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 4
        visible: !view.loading && lyricsState.hasLyrics
        contentItem: AppIcon { name: "more_vert"; color: "white" }
        ToolTip.visible: hovered
        ToolTip.text: AppStrings.moreTooltip
        onClicked: menu.popup(more, 0, more.height)

        Menu {
            id: menu
            MenuItem {
                objectName: "lyricsMenuFind"
                text: AppStrings.lyricsFindOnline
                onTriggered: view.find()
            }
            MenuItem {
                objectName: "lyricsMenuEdit"
                text: AppStrings.lyricsEdit
                onTriggered: view.edit()
            }
            MenuItem {
                objectName: "lyricsMenuRemove"
                visible: view.canRemove
                height: visible ? implicitHeight : 0
                text: AppStrings.lyricsRemove
                onTriggered: view.remove()
            }
        }
    }
}
