import QtQuick
import Vexalune

// A frame built of the shared glass views, for looking at them (widget_gallery).
Item {
    id: root
    width: 1280
    height: 800

    property int section: 0
    property bool skeleton: false
    property bool controls: false
    // The grid across the whole frame, as dialogs and sheets are seen over a full library.
    property bool full: false
    readonly property real gridWidth: full ? width - 48 : width * 0.58
    readonly property int gridColumns: full ? 5 : 3

    Item {
        id: scene
        anchors.fill: parent

        GlassBackground {
            anchors.fill: parent

            Item {
                id: page
                anchors.fill: parent

                Grid {
                    visible: !root.skeleton && !root.controls
                    x: 24
                    y: root.full ? 80 : 36
                    width: root.gridWidth
                    columns: root.gridColumns
                    rowSpacing: 14
                    columnSpacing: 12
                    Repeater {
                        model: root.gridColumns * 4
                        delegate: Column {
                            required property int index
                            spacing: 8
                            width: (root.gridWidth - 12 * (root.gridColumns - 1)) / root.gridColumns
                            Rectangle {
                                width: parent.width
                                height: width * 9 / 16
                                radius: 12
                                gradient: Gradient {
                                    orientation: Gradient.Horizontal
                                    GradientStop { position: 0; color: Qt.hsla((index * 0.11) % 1, 0.65, 0.5, 1) }
                                    GradientStop { position: 1; color: Qt.hsla((index * 0.11 + 0.15) % 1, 0.7, 0.35, 1) }
                                }
                            }
                            Text {
                                text: "Holiday clip " + (parent.index + 1)
                                color: AppTheme.onSurface
                                font.pixelSize: 13
                            }
                        }
                    }
                }

                LibrarySkeleton {
                    visible: root.skeleton
                    x: 12
                    y: 76
                    width: parent.width * 0.58 + 24
                    height: parent.height - 180
                }
            }

            GlassPanel {
                id: appBar
                anchors.left: parent.left
                anchors.right: parent.right
                height: 64
                blurSource: page
                dark: false
                Text {
                    text: "Videos"
                    color: AppTheme.onSurface
                    font.pixelSize: 22
                    verticalAlignment: Text.AlignVCenter
                    leftPadding: 24
                }
            }

            Loader {
                anchors.fill: parent
                active: root.controls
                source: "GalleryControls.qml"
            }

            EmptyState {
                visible: !root.controls && !root.full
                x: parent.width * 0.62
                y: 96
                width: parent.width * 0.34
                height: parent.height - 220
                icon: "video_library"
                title: "No videos found on this device"
                actionLabel: "Refresh"
                action: function() {}
            }

            // The dark form, as the player's hold pill uses it.
            GlassPanel {
                visible: !root.controls
                anchors.right: parent.right
                anchors.rightMargin: 24
                y: 12
                borderRadius: 20
                leftPadding: 14
                rightPadding: 14
                topPadding: 8
                bottomPadding: 8
                dark: true
                Row {
                    spacing: 6
                    AppIcon { name: "fast_forward"; size: 18; color: "white" }
                    Text { text: "2x speed"; color: "white"; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
                }
            }

            LiquidNavBar {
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

    GlassPopupHost {
        anchors.fill: parent
        scene: scene
    }
}
