pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// A dialog's button: a text button in the primary colour, or filled when `filled`; in the error
// colour when `danger` (a button that deletes).
Rectangle {
    id: button

    property string label
    property bool filled: false
    property bool danger: false
    signal clicked()

    implicitWidth: Math.max(64, text.implicitWidth + 24 + (filled ? 8 : 0))
    implicitHeight: 40
    radius: height / 2
    color: filled ? (danger ? AppTheme.error : AppTheme.primary)
                  : (tap.pressed ? Qt.rgba(1, 1, 1, 0.12) : (hover.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"))
    opacity: tap.pressed && filled ? 0.85 : 1

    Text {
        id: text
        anchors.centerIn: parent
        text: button.label
        color: button.filled ? (button.danger ? AppTheme.onError : AppTheme.onPrimary)
                             : (button.danger ? AppTheme.error : AppTheme.primary)
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }

    HoverHandler { id: hover }
    // An exclusive grab on press, as a button takes: a passive one lets the press go on to a
    // handler in a popup underneath, which then takes the tap too.
    TapHandler {
        id: tap
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: button.clicked()
    }

    Accessible.role: Accessible.Button
    Accessible.name: button.label
    Accessible.onPressAction: button.clicked()
}
