import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// A thin track in the secondary container with the primary up to the value; without a value a
// primary stretch runs along it.
T.ProgressBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    contentItem: Item {
        implicitWidth: 200
        implicitHeight: 4
        clip: true
        scale: control.mirrored ? -1 : 1

        Rectangle {
            id: bar
            width: control.indeterminate ? parent.width * 0.4 : control.position * parent.width
            height: parent.height
            radius: 2
            color: control.ThemeScope.scheme.primary

            NumberAnimation on x {
                running: control.indeterminate && control.visible
                from: -bar.width
                to: bar.parent.width
                duration: 1400
                loops: Animation.Infinite
                easing.type: Easing.InOutCubic
            }
        }
        // Back at the start when the value is known again.
        states: State {
            when: !control.indeterminate
            PropertyChanges { bar.x: 0 }
        }
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 4
        y: (control.height - height) / 2
        height: 4
        radius: 2
        color: control.ThemeScope.scheme.secondaryContainer
    }
}
