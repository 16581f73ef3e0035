import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// A container with no fill of its own, over the glass beneath it.
T.Pane {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    padding: 12
}
