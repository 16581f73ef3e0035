import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Vexalune

// Text in on-surface, links in the primary.
T.Label {
    id: control

    color: control.ThemeScope.scheme.onSurface
    linkColor: control.ThemeScope.scheme.primary
}
