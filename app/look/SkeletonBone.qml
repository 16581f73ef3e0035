pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// One placeholder shape: corners of radius 8 in the highest surface-container colour. The user
// sets its size (a full-width bone takes its parent's width).
Rectangle {
    radius: 8
    color: AppTheme.surfaceContainerHighest
}
