pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vexalune

// The now-playing strip above the section bar while music plays: a progress line, then the
// artwork, the title with the artist, play/pause and next. A tap opens the music player, a
// sideways fling changes songs, a swipe down stops music. It takes no space while music is
// inactive. Only the progress line reads the position.
Item {
    id: mini

    // Set while the section bar is hidden; this desktop has no bottom screen inset to keep
    // clear of, so it changes nothing here.
    property bool keepClearOfInset: false

    readonly property int stripHeight: 66

    objectName: "miniPlayer"
    visible: NowPlaying.active
    implicitHeight: NowPlaying.active ? stripHeight : 0
    height: implicitHeight
    clip: true

    MiniPlayerState {
        id: miniState
    }

    // On the strip's parent, which stays put while the strip follows a swipe down. Taps, flings
    // and the swipe down; the strip's buttons take their own clicks.
    TapHandler {
        objectName: "miniPlayerTap"
        onTapped: miniState.open()
    }
    DragHandler {
        id: gesture
        objectName: "miniPlayerGesture"

        // The drag's axis once it has gone far enough: 0 none yet, 1 sideways, 2 down.
        property int axis: 0
        // The last velocity along the drag (px/s) while the pointer moved: the release itself
        // reports none.
        property real velocity: 0
        readonly property bool pressed: active

        target: null
        onActiveChanged: {
            if (active) {
                axis = 0;
                velocity = 0;
                return;
            }
            if (axis === 1) {
                miniState.fling(velocity);
            } else if (axis === 2 && strip.y > strip.height * 0.4) {
                miniState.dismiss();
            }
            strip.y = 0;
        }
        onCentroidChanged: {
            if (!active) {
                return;
            }
            const dx = translation.x;
            const dy = translation.y;
            if (axis === 0) {
                if (dx === 0 && dy === 0) {
                    return;
                }
                axis = Math.abs(dx) >= Math.abs(dy) ? 1 : 2;
            }
            if (axis === 1) {
                velocity = centroid.velocity.x;
            } else {
                strip.y = Math.max(0, dy);
            }
        }
    }

    Rectangle {
        id: strip
        objectName: "miniPlayerStrip"
        width: mini.width
        height: mini.stripHeight
        color: GlassTheme.menu

        Behavior on y {
            enabled: !gesture.pressed
            NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
        }

        Rectangle {
            id: progressTrack
            width: parent.width
            height: 2
            color: GlassTheme.border

            Rectangle {
                objectName: "miniProgress"
                height: parent.height
                width: parent.width * miniState.progress
                color: NowPlaying.primary
            }
        }

        Row {
            anchors.fill: parent
            anchors.topMargin: progressTrack.height
            anchors.leftMargin: 12
            anchors.rightMargin: 4
            spacing: 12

            Rectangle {
                id: artBox
                anchors.verticalCenter: parent.verticalCenter
                width: 44
                height: 44
                radius: 8
                clip: true
                color: NowPlaying.primaryContainer

                AppIcon {
                    anchors.centerIn: parent
                    visible: art.status !== Image.Ready
                    name: "music_note"
                    color: NowPlaying.onPrimaryContainer
                }
                Image {
                    id: art
                    objectName: "miniArt"
                    anchors.fill: parent
                    source: NowPlaying.miniArtSource
                    sourceSize.width: 132
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: false
                }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - artBox.width - playButton.width - nextButton.width
                       - 3 * parent.spacing
                spacing: 2

                Text {
                    objectName: "miniTitle"
                    width: parent.width
                    text: NowPlaying.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: AppTheme.onSurface
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "miniArtist"
                    width: parent.width
                    visible: NowPlaying.artist !== ""
                    text: NowPlaying.artist
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: AppTheme.onSurfaceVariant
                    font.pixelSize: 12
                }
            }

            ToolButton {
                id: playButton
                objectName: "miniPlayPause"
                anchors.verticalCenter: parent.verticalCenter
                contentItem: AppIcon {
                    name: NowPlaying.playing ? "pause" : "play_arrow"
                    color: AppTheme.onSurface
                }
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.playPause
                onClicked: NowPlaying.playOrPause()
            }
            ToolButton {
                id: nextButton
                objectName: "miniNext"
                anchors.verticalCenter: parent.verticalCenter
                enabled: NowPlaying.hasNext
                contentItem: AppIcon {
                    name: "skip_next"
                    color: AppTheme.onSurface
                    opacity: nextButton.enabled ? 1 : 0.38
                }
                ToolTip.visible: hovered
                ToolTip.text: AppStrings.next
                onClicked: NowPlaying.skipNext()
            }
        }
    }
}
