import QtQuick
import Vexalune

Item {
    width: 1024
    height: 700
    LibrarySkeleton {
        objectName: "skeleton"
        anchors.fill: parent
    }
}
