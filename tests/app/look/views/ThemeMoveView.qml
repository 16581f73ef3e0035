import QtQuick
import QtQuick.Controls
import Vexalune

// Colours of every kind bound to the theme, to watch them move when it changes.
Item {
    id: root
    width: 400
    height: 300

    property color text: AppTheme.onSurface
    property color tint: Qt.rgba(AppTheme.onSurfaceVariant.r, AppTheme.onSurfaceVariant.g,
                                 AppTheme.onSurfaceVariant.b, 0.4)
    property color videoPrimary: AppTheme.darkScheme.primary
    property color glassMenu: GlassTheme.menu
    property color backdrop: GlassTheme.style.background
    property color tabFill: AppTheme.tabIndicatorFill
    property real darkness: AppTheme.darkness
    property color menuFill: menu.background.color
    property color darkButtonText: darkButton.contentColor
    property color panelFill: panel.fill

    Menu { id: menu }

    Item {
        ThemeScope.dark: true
        Button { id: darkButton }
    }

    GlassPanel {
        id: panel
        width: 100
        height: 40
    }
}
