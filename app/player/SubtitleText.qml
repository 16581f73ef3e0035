pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Vexalune

// The subtitles over the picture: the text the player reports, centred at the bottom in the
// user's style (colour, size, weight, line height 1.4, the dark box, and the outline as four
// sharp black shadows and one soft one), 16 from the sides and 24, 96 or 200 from the bottom.
// It takes no input.
Item {
    id: subtitleLayer

    required property SubtitleOverlay overlay
    // The overlay goes first when the page closes.
    readonly property var textStyle: subtitleLayer.overlay ? subtitleLayer.overlay.style : subtitleLayer.fallbackStyle
    readonly property string shownText: subtitleLayer.overlay ? subtitleLayer.overlay.text : ""
    readonly property var fallbackStyle: ({ color: "white", background: "transparent",
                                            hasBackground: false, pixelSize: 32, weight: 400,
                                            lineHeight: 1.4, outline: false, outlineOffset: 1.5,
                                            outlineBlur: 4, sideMargin: 16, bottomMargin: 24 })

    visible: subtitleLayer.shownText.length > 0
    enabled: false

    // One drawing of the text (the letters, or one of their shadows).
    component SubtitleLine: Text {
        required property var lineStyle
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        lineHeightMode: Text.ProportionalHeight
        lineHeight: lineStyle.lineHeight
        font.pixelSize: lineStyle.pixelSize
        font.weight: lineStyle.weight
        font.letterSpacing: 0
        font.wordSpacing: 0
    }

    Rectangle {
        id: box
        objectName: "subtitleBox"
        readonly property real padding: subtitleLayer.textStyle.hasBackground ? 4 : 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: subtitleLayer.textStyle.bottomMargin
        width: Math.min(subtitleLayer.width - 2 * subtitleLayer.textStyle.sideMargin,
                        measure.implicitWidth + 2 * padding)
        height: line.implicitHeight + 2 * padding
        color: subtitleLayer.textStyle.background
        radius: 2

        // The width the text needs on one line.
        SubtitleLine {
            id: measure
            visible: false
            lineStyle: subtitleLayer.textStyle
            text: subtitleLayer.shownText
            wrapMode: Text.NoWrap
        }

        Repeater {
            objectName: "subtitleOutline"
            readonly property real offset: subtitleLayer.textStyle.outlineOffset
            model: subtitleLayer.textStyle.outline ? [Qt.point(-offset, -offset), Qt.point(offset, -offset),
                                              Qt.point(-offset, offset), Qt.point(offset, offset)]
                                           : []
            SubtitleLine {
                required property point modelData
                lineStyle: subtitleLayer.textStyle
                text: subtitleLayer.shownText
                width: line.width
                x: box.padding + modelData.x
                y: box.padding + modelData.y
                color: "black"
            }
        }
        // The soft shadow needs shader effects; where none run the sharp ones stand alone. A
        // Repeater of none or one rather than a Loader: Qt 6.4's Loader refuses to make a bound
        // component ("outside its creation context").
        Repeater {
            objectName: "subtitleSoftShadow"
            model: subtitleLayer.textStyle.outline && GlassEffects.shaders ? 1 : 0
            DropShadow {
                anchors.fill: line
                source: line
                radius: subtitleLayer.textStyle.outlineBlur
                samples: 9
                color: "black"
                horizontalOffset: 0
                verticalOffset: 0
            }
        }
        SubtitleLine {
            id: line
            objectName: "subtitleText"
            lineStyle: subtitleLayer.textStyle
            text: subtitleLayer.shownText
            width: box.width - 2 * box.padding
            x: box.padding
            y: box.padding
            color: subtitleLayer.textStyle.color
        }
    }
}
