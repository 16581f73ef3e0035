import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// A dialog on the flat glass sheet colour (nothing blurs behind it, so the dense one): large
// rounded corners with a hairline, the title in on-surface text, text buttons at the end of its
// footer.
T.Dialog {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth,
                            implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))

    padding: 24
    topPadding: 16

    background: Rectangle {
        radius: AppTheme.dialogRadius
        color: control.ThemeScope.glass.flatSheet
        border.width: 1
        border.color: control.ThemeScope.glass.border
    }

    header: Label {
        text: control.title
        visible: control.title
        elide: Label.ElideRight
        font.pixelSize: 22
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
    }

    footer: DialogButtonBox {
        visible: count > 0
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100; easing.type: Easing.InCubic }
    }

    T.Overlay.modal: Rectangle {
        color: Color.transparent(control.ThemeScope.scheme.scrim, 0.5)
    }
    T.Overlay.modeless: Rectangle {
        color: Color.transparent(control.ThemeScope.scheme.scrim, 0.12)
    }
}
