pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// The cover of a song at an art size: the art covering the box, clipped to the corners, or,
// without art, a box in the surface's colour with the placeholder icon centred (half the shorter
// side, at most 48). The art comes from MusicArt off the UI thread; a song without art answers
// an image of no size, so the placeholder stays.
Item {
    id: cover

    property string songId
    property int artSize: 160
    property real radius: 8
    property string placeholder: "music_note"
    property bool round: false
    // A box whose size follows its container's (the album grid's tiles): its corners are rounded
    // by a shader as it is drawn. Any other box is square and keeps its size, so its picture comes
    // with its corners already rounded when it is decoded (no shader for every cover of a list).
    property bool resizing: false
    // While set, no picture is asked for: a list that draws its rows first asks for their covers
    // a frame later (each request and decode would hold up the rows' first frame).
    property bool deferred: false

    readonly property bool shown: art.status === Image.Ready && art.implicitWidth > 0
    readonly property bool shaded: cover.resizing && cover.shown
                                   && GraphicsInfo.api !== GraphicsInfo.Software
    // The corner in thousandths of the side, as the picture's decoding rounds it.
    readonly property int corner: cover.resizing || cover.width <= 0 ? 0
        : cover.round ? 500 : Math.round(1000 * cover.radius / cover.width)

    Rectangle {
        anchors.fill: parent
        visible: !cover.shown
        radius: cover.round ? width / 2 : cover.radius
        color: AppTheme.surfaceContainerHighest

        AppIcon {
            anchors.centerIn: parent
            name: cover.placeholder
            size: Math.min(48, Math.min(cover.width, cover.height) / 2)
            color: AppTheme.onSurfaceVariant
        }
    }

    Image {
        id: art
        objectName: "coverArt"
        anchors.fill: parent
        asynchronous: true
        // The art cache is the one that keeps covers (its bound and forgetting hold).
        cache: false
        fillMode: Image.PreserveAspectCrop
        // None before the box has its size (the corner follows it).
        source: cover.width > 0 && !cover.deferred
                ? MusicArt.sourceFor(cover.songId, cover.artSize, MusicArt.revision, cover.corner)
                : ""
        // A resizing cover is drawn through the rounding shader where the renderer has one; the
        // picture stays in the scene (transparent, not invisible) so its texture keeps being
        // updated for the shader.
        opacity: cover.shaded ? 0 : (cover.shown ? 1 : 0)
    }

    // Made for a resizing cover only (a repeater of none or one: Qt 6.4's Loader refuses to make
    // a bound component).
    Repeater {
        model: cover.resizing ? 1 : 0
        ShaderEffect {
            objectName: "coverRounding"
            anchors.fill: parent
            visible: cover.shaded
            property variant pictureSource: art
            property vector2d itemSize: Qt.vector2d(width, height)
            property real radius: cover.round ? width / 2 : cover.radius
            readonly property real pictureAspect: art.implicitHeight > 0
                                                  ? art.implicitWidth / art.implicitHeight : 1
            readonly property real itemAspect: height > 0 ? width / height : 1
            property vector4d crop: pictureAspect > itemAspect
                ? Qt.vector4d((1 - itemAspect / pictureAspect) / 2, 0,
                              itemAspect / pictureAspect, 1)
                : Qt.vector4d(0, (1 - pictureAspect / itemAspect) / 2, 1,
                              pictureAspect / itemAspect)
            fragmentShader: "qrc:/Vexalune/library/grid/shaders/rounded_picture.frag.qsb"
        }
    }
}
