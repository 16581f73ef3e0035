pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// The seek-preview controller's current frame: a black 16:9 box with rounded corners and 6 of
// space below it; nothing (zero height) while there is no frame.
Item {
    id: preview

    required property SeekPreviewController controller

    implicitWidth: width
    height: preview.controller && preview.controller.hasFrame ? Math.round(width * 9 / 16) + 6 : 0
    visible: height > 0

    EncodedImage {
        width: preview.width
        height: Math.round(preview.width * 9 / 16)
        radius: 6
        fillColor: "black"
        bytes: preview.controller ? preview.controller.frame : ""
    }
}
