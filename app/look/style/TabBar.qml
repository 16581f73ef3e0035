import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// Tabs on no fill, the current one marked by the glass pill (the primary's tint in a hairline)
// that moves to the tab chosen.
T.TabBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    spacing: 0

    contentItem: ListView {
        model: control.contentModel
        currentIndex: control.currentIndex

        spacing: control.spacing
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.AutoFlickIfNeeded
        snapMode: ListView.SnapToItem

        highlightMoveDuration: AppTheme.animationMs
        highlightResizeDuration: AppTheme.animationMs
        highlightFollowsCurrentItem: true
        highlightRangeMode: ListView.ApplyRange
        preferredHighlightBegin: 48
        preferredHighlightEnd: width - 48

        highlight: GlassTabIndicator {
            fill: control.ThemeScope.dark ? Color.transparent(control.ThemeScope.scheme.primary, 0.24)
                                          : AppTheme.tabIndicatorFill
            borderColor: control.ThemeScope.glass.border
        }
    }
}
