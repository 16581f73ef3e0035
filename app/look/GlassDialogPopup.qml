pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vexalune

// The popup behind showGlassDialog: the content centred over a barrier, the page behind blurred
// with a strength of 14·t, t being the eased progress of the 200 ms transition, which is also the
// content's opacity. A tap outside (or Escape) closes it with no answer while it is dismissible;
// the content's done(value) closes it with that value. answered(value) follows once it has closed.
T.Popup {
    id: popup

    required property GlassPopupHost host
    required property Item body
    property bool dismissible: true
    property var result: null
    property real t: 0
    readonly property Item overlayItem: T.Overlay.overlay

    signal answered(var value)

    function finish(value) {
        popup.result = value;
        popup.close();
    }

    anchors.centerIn: parent
    modal: true
    dim: false
    focus: true
    padding: 0
    closePolicy: dismissible ? (T.Popup.CloseOnEscape | T.Popup.CloseOnReleaseOutside)
                             : T.Popup.NoAutoClose
    width: Math.min(implicitWidth, parent ? parent.width - 80 : implicitWidth)
    height: Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)
    implicitWidth: body.implicitWidth
    implicitHeight: body.implicitHeight
    contentItem: body
    background: null
    opacity: t

    enter: Transition {
        NumberAnimation {
            property: "t"; from: 0; to: 1; duration: 200
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        }
    }
    // The same curve run backwards.
    exit: Transition {
        NumberAnimation {
            property: "t"; from: 1; to: 0; duration: 200
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.42, 0, 1, 1, 1, 1]
        }
    }

    onClosed: popup.answered(popup.result)

    Connections {
        target: popup.body
        ignoreUnknownSignals: true
        function onDone(value) { popup.finish(value) }
    }

    // The barrier: the page behind, blurred, under the default scrim of a general dialog.
    property Item barrier: Item {
        parent: popup.overlayItem
        anchors.fill: parent
        z: popup.z - 0.5
        visible: popup.visible

        GlassBlurLayer {
            id: pageBlur
            source: GlassEffects.blur && popup.t > 0 ? popup.host.scene : null
            sigma: 14 * popup.t
        }

        ShaderEffect {
            anchors.fill: parent
            visible: GlassEffects.blur && popup.t > 0 && popup.host.scene !== null
            property var source: pageBlur.output
        }

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.5)
            opacity: popup.t
        }
    }
}
