pragma ComponentBehavior: Bound
import QtQuick

// The now-playing strip above the section bar. A placeholder until music is built: it shows
// nothing, as the strip does while music holds no session.
Item {
    property bool keepClearOfInset: false
    implicitHeight: 0
}
