pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// The section bar at the bottom of the home screen: a floating glass strip of equal entries with
// a glass bubble over the selected one. The bubble follows a sideways drag, stretches with speed
// and springs to an entry (LiquidNavBarState holds all of that); a tap chooses an entry. The
// parent owns the selection: select(index) reports a choice, `index` shows it. Where the renderer
// runs shader filters, a lens refracts the entries under the bubble; elsewhere they grow instead.
Item {
    id: bar

    // Each item: { icon, activeIcon, label } (icons are Material icon names).
    property var items: []
    property int index: 0
    // What the bar's glass blurs: the layer beneath it (not containing the bar).
    property Item blurSource: GlassEffects.backdrop

    signal select(int index)

    readonly property alias navState: navState
    readonly property bool lensActive: lens.visible

    implicitHeight: 8 + 54 + 6 + 10
    implicitWidth: 400

    Item {
        id: strip
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        anchors.bottomMargin: 6 + 10
        height: 54

        readonly property real marginX: navState.entryWidth * 0.3 + 8
        readonly property real marginY: 16

        // Everything the lens filters: the glass strip and the entries.
        Item {
            id: content
            anchors.fill: parent

            GlassPanel {
                anchors.fill: parent
                borderRadius: 27
                blur: 22
                dark: false
                blurSource: bar.blurSource
            }

            Row {
                anchors.fill: parent
                Repeater {
                    model: bar.items
                    delegate: Item {
                        id: entry
                        required property var modelData
                        required property int index
                        readonly property real closeness: navState.closeness(navState.position, entry.index)
                        readonly property color tint: navState.entryColor(
                            AppTheme.onSurfaceVariant, AppTheme.onSurface, entry.closeness)

                        width: navState.entryWidth
                        height: strip.height
                        scale: navState.entryScale(entry.closeness, bar.lensActive)

                        Column {
                            anchors.centerIn: parent
                            width: parent.width
                            spacing: 2
                            AppIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: entry.closeness > 0.5 ? entry.modelData.activeIcon : entry.modelData.icon
                                size: 21
                                color: entry.tint
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: entry.modelData.label
                                color: entry.tint
                                font.pixelSize: 11
                                font.weight: entry.closeness > 0.5 ? Font.DemiBold : Font.Medium
                                lineHeight: 1.1
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                Accessible.ignored: true
                            }
                        }

                        Accessible.role: Accessible.Button
                        Accessible.name: entry.modelData.label
                        Accessible.selected: entry.index === bar.index
                        Accessible.selectable: true
                        Accessible.onPressAction: navState.tap(entry.index)
                    }
                }
            }
        }

        ShaderEffectSource {
            id: lensSource
            visible: false
            sourceItem: content
            hideSource: lens.visible
            sourceRect: Qt.rect(-strip.marginX, -strip.marginY,
                                strip.width + 2 * strip.marginX, strip.height + 2 * strip.marginY)
        }

        // The lens: the strip redrawn with what lies under the bubble refracted.
        ShaderEffect {
            id: lens
            x: -strip.marginX
            y: -strip.marginY
            width: strip.width + 2 * strip.marginX
            height: strip.height + 2 * strip.marginY
            visible: LiquidLens.ready && GlassEffects.shaders && status !== ShaderEffect.Error
                     && navState.entryWidth > 0
            property var source: lensSource
            property size areaSize: Qt.size(width, height)
            property vector4d bubble: Qt.vector4d(navState.bubble.x + strip.marginX,
                                                  navState.bubble.y + strip.marginY,
                                                  navState.bubble.width, navState.bubble.height)
            property real edge: 0.1 * navState.bubble.height
            fragmentShader: LiquidLens.program
        }

        // The bubble's glass: rim, tint and highlight. It takes no input.
        Item {
            id: bubble
            x: navState.bubble.x
            y: navState.bubble.y
            width: navState.bubble.width
            height: navState.bubble.height
            // White in the dark theme, the primary in the light one; in between while the
            // theme changes brightness, as every other colour moves.
            readonly property real darkness: AppTheme.darkness
            readonly property color tintColor: Qt.rgba(mix(AppTheme.primary.r, 1),
                                                       mix(AppTheme.primary.g, 1),
                                                       mix(AppTheme.primary.b, 1), 1)

            function mix(light: real, dark: real): real {
                return light + (dark - light) * bubble.darkness;
            }

            Rectangle {
                anchors.fill: parent
                radius: height / 2
                antialiasing: true
                border.width: 1.2
                border.color: Qt.rgba(1, 1, 1, bubble.mix(0.9, 0.42))
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop {
                        position: 0
                        color: Qt.rgba(bubble.tintColor.r, bubble.tintColor.g, bubble.tintColor.b, bubble.mix(0.22, 0.26))
                    }
                    GradientStop {
                        position: 0.55
                        color: Qt.rgba(bubble.tintColor.r, bubble.tintColor.g, bubble.tintColor.b, bubble.mix(0.08, 0.07))
                    }
                    GradientStop {
                        position: 1
                        color: Qt.rgba(bubble.tintColor.r, bubble.tintColor.g, bubble.tintColor.b, 0.16)
                    }
                }
            }

            // The highlight: from the top edge to the middle.
            Rectangle {
                anchors.fill: parent
                anchors.margins: 1.2
                radius: height / 2
                antialiasing: true
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(1, 1, 1, bubble.mix(0.5, 0.2)) }
                    GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0) }
                }
            }
        }

        // Input over the whole strip: horizontal drags anywhere, taps on the entries.
        LiquidNavBarState {
            id: navState
            anchors.fill: parent
            count: Math.max(1, bar.items.length)
            index: bar.index
            onSelected: (chosen) => bar.select(chosen)
        }
    }

    Component.onCompleted: LiquidLens.load()
}
