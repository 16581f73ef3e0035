import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// A pop-up menu on the glass menu colour with rounded corners and a hairline, fading in.
T.Menu {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    margins: 8
    overlap: 1
    topPadding: 8
    bottomPadding: 8

    delegate: MenuItem {}

    contentItem: ListView {
        implicitHeight: contentHeight
        model: control.contentModel
        interactive: Window.window
                     ? contentHeight + control.topPadding + control.bottomPadding > Window.window.height
                     : false
        clip: true
        currentIndex: control.currentIndex

        ScrollIndicator.vertical: ScrollIndicator {}
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 48
        radius: AppTheme.menuRadius
        color: control.ThemeScope.glass.menu
        border.width: 1
        border.color: control.ThemeScope.glass.border
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 90; easing.type: Easing.InCubic }
    }

    T.Overlay.modal: Rectangle {
        color: Color.transparent(control.ThemeScope.scheme.scrim, 0.5)
    }
    T.Overlay.modeless: Rectangle {
        color: Color.transparent(control.ThemeScope.scheme.scrim, 0.12)
    }
}
