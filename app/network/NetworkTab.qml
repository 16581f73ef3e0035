pragma ComponentBehavior: Bound
import QtQuick

// The network section of the home screen. A placeholder until the network screens are built;
// it takes the home screen's reload callback.
Item {
    property real topInset: 0
    property var reloadLibrary: null
}
