pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vexalune

// The popup behind showGlassSheet: a bottom sheet at most 640 wide with rounded top corners and
// a hairline, over a blur of 20 of what lies behind it (or on the denser flat fill where nothing
// blurs), sized by its content up to its height limit, over a scrim that dims the page. A tap
// outside, Escape or a drag down closes it with no answer; the content's done(value) closes it
// with that value. answered(value) follows once it has closed.
T.Popup {
    id: sheet

    required property GlassPopupHost host
    required property Item body
    property bool scrollControlled: false
    property real maxFraction: 0
    property bool hasTint: false
    property color tint: "transparent"
    // Drawn, content and all, in the dark theme whatever the mode.
    property bool dark: false
    property var result: null
    property real reveal: 0
    property real dragOffset: 0
    readonly property real maxHeight: GlassSheetLayout.maxHeight(parent ? parent.height : 0,
                                                                 scrollControlled, maxFraction)
    readonly property Item overlayItem: T.Overlay.overlay
    // The page's dimming while the sheet is up.
    readonly property color scrim: Qt.rgba(0, 0, 0, 0.54)

    signal answered(var value)

    function finish(value) {
        sheet.result = value;
        sheet.close();
    }

    ThemeScope.dark: sheet.dark
    modal: true
    dim: false
    focus: true
    padding: 0
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnReleaseOutside
    width: GlassSheetLayout.width(parent ? parent.width : 0)
    height: Math.min(body.implicitHeight, maxHeight)
    x: ((parent ? parent.width : 0) - width) / 2
    y: (parent ? parent.height : 0) - height * reveal + dragOffset
    contentItem: body

    enter: Transition {
        NumberAnimation { property: "reveal"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "reveal"; to: 0; duration: 200; easing.type: Easing.InCubic }
    }

    onClosed: sheet.answered(sheet.result)

    Connections {
        target: sheet.body
        ignoreUnknownSignals: true
        function onDone(value) { sheet.finish(value) }
    }

    NumberAnimation {
        id: settle
        target: sheet; property: "dragOffset"; to: 0; duration: 200; easing.type: Easing.OutCubic
    }

    background: Item {
        clip: true

        GlassFrost {
            id: frost
            anchors.fill: parent
            blurSource: sheet.host.scene
            sigma: 20
            radii: Qt.vector4d(28, 28, 0, 0)
        }

        // The blur samples the page without the scrim above it: dim it alike, or a bright page
        // would show through the fill far brighter than the page around the sheet.
        Rectangle {
            visible: frost.active
            width: parent.width
            height: parent.height + 28
            radius: 28
            color: sheet.scrim
            opacity: sheet.reveal
        }

        // Taller than the sheet so that only the top corners are round.
        Rectangle {
            width: parent.width
            height: parent.height + 28
            radius: 28
            color: GlassSheetLayout.fill(sheet.hasTint, sheet.tint,
                                         frost.active ? sheet.ThemeScope.glass.sheet
                                                      : sheet.ThemeScope.glass.flatSheet)
            border.width: 1
            border.color: sheet.ThemeScope.glass.border
        }

        DragHandler {
            id: drag
            target: null
            xAxis.enabled: false
            onTranslationChanged: sheet.dragOffset = Math.max(0, drag.translation.y)
            onActiveChanged: {
                if (drag.active) {
                    settle.stop();
                } else if (GlassSheetLayout.closesOnRelease(sheet.dragOffset, sheet.height,
                                                            drag.centroid.velocity.y)) {
                    sheet.close();
                } else {
                    settle.start();
                }
            }
        }
    }

    property Item barrier: Item {
        parent: sheet.overlayItem
        anchors.fill: parent
        z: sheet.z - 0.5
        visible: sheet.visible

        Rectangle {
            anchors.fill: parent
            color: sheet.scrim
            opacity: sheet.reveal
        }
    }
}
