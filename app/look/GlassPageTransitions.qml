pragma ComponentBehavior: Bound
import QtQuick

// The page transition of every route, for a StackView: the page shown fades in over the last
// 70 % of its transition (ease-out), the page covered fades out over the first 30 % (ease-in).
// Nothing slides or scales. Use as `pushEnter: transitions.enter` and so on.
QtObject {
    id: transitions

    property int duration: 300

    readonly property Transition enter: Transition {
        SequentialAnimation {
            PropertyAction { property: "opacity"; value: 0 }
            PauseAnimation { duration: transitions.duration * 0.3 }
            NumberAnimation {
                property: "opacity"; from: 0; to: 1
                duration: transitions.duration * 0.7
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
            }
        }
    }

    readonly property Transition exit: Transition {
        SequentialAnimation {
            NumberAnimation {
                property: "opacity"; from: 1; to: 0
                duration: transitions.duration * 0.3
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0.42, 0, 1, 1, 1, 1]
            }
            PauseAnimation { duration: transitions.duration * 0.7 }
        }
    }
}
