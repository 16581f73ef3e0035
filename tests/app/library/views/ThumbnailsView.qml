import QtQuick
import Vexalune

// Three video pictures side by side, for the thumbnail view test.
Item {
    id: root
    width: 600
    height: 200

    property string cachedKey
    property string lateKey
    property string missingKey

    Row {
        spacing: 10
        VideoThumbnail { objectName: "cached"; width: 160; thumbnailKey: root.cachedKey }
        VideoThumbnail { objectName: "late"; width: 160; thumbnailKey: root.lateKey }
        VideoThumbnail { objectName: "missing"; width: 160; thumbnailKey: root.missingKey }
    }
}
