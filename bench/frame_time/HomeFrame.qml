import QtQuick
import Vexalune

// The home frame with three glass panels (app bar, a card, the navigation bar) over a page.
// `moving` keeps the page under the panels changing every frame, as a playing video does;
// `player` shows that player's video under the panels instead; `videoAlone` leaves that video item
// alone in the window (the same item, so the same render context), with nothing else drawn.
Item {
    id: root
    width: 1280
    height: 800

    property bool moving: false
    property bool videoAlone: false
    property QtObject player: null
    property int section: 0

    Item {
        id: scene
        anchors.fill: parent
        visible: !root.videoAlone

        GlassBackground {
            anchors.fill: parent

            Item {
                id: page
                anchors.fill: parent

                Grid {
                    id: grid
                    x: 24
                    y: 36
                    columns: 4
                    rowSpacing: 14
                    columnSpacing: 12
                    Repeater {
                        model: 16
                        delegate: Rectangle {
                            required property int index
                            width: 290
                            height: 163
                            radius: 12
                            color: Qt.hsla((index * 0.07) % 1, 0.6, 0.45, 1)
                        }
                    }
                }

                MpvVideoItem {
                    parent: root.videoAlone ? root : page
                    anchors.fill: parent
                    visible: root.player !== null
                    player: root.player
                }

                // Stands in for a video: a full-size picture that changes every frame.
                Rectangle {
                    id: video
                    anchors.fill: parent
                    visible: root.moving
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Qt.hsla(video.hue, 0.7, 0.4, 1) }
                        GradientStop { position: 1; color: Qt.hsla((video.hue + 0.3) % 1, 0.7, 0.3, 1) }
                    }
                    property real hue: 0
                    NumberAnimation on hue {
                        running: root.moving
                        from: 0; to: 1; duration: 4000; loops: Animation.Infinite
                    }
                }
            }

            GlassPanel {
                anchors.left: parent.left
                anchors.right: parent.right
                height: 64
                blurSource: page
            }

            GlassPanel {
                x: 880; y: 120; width: 340; height: 220
                borderRadius: 18
                dark: true
                blurSource: page
            }

            LiquidNavBar {
                id: bar
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                blurSource: page
                index: root.section
                onSelect: (chosen) => root.section = chosen
                items: [
                    { icon: "video_library", activeIcon: "video_library", label: "Video" },
                    { icon: "music_note", activeIcon: "music_note", label: "Music" },
                    { icon: "lan", activeIcon: "lan", label: "Network" },
                    { icon: "person_outline", activeIcon: "person", label: "Me" }
                ]
            }
        }
    }

    // The bubble keeps springing from section to section, so every frame is drawn.
    Timer {
        interval: 700
        running: true
        repeat: true
        onTriggered: root.section = (root.section + 1) % 4
    }
}
