pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// The 16:9 picture of one video with its badges: the placeholder (a film symbol), the cached
// thumbnail cropped to fill (fading in over 220 ms when it arrives after the view started
// showing the video, at once when it was cached), the length badge, "NEW", and the watched tick
// or the progress bar. The picture is decoded off the UI thread; only tiles on screen ask for it.
Item {
    id: root

    property string thumbnailKey
    property string lengthText
    // The watched fraction; below 0 for none.
    property real progress: -1
    property bool watched: false
    property real barFraction: 0
    property bool isNew: false
    // The tag linking this picture with the player's opening picture.
    property string heroTag
    property real radius: 8

    // Whether the picture of this key arrived after the view started showing it.
    property bool fadeIn: false
    // A video without a picture is answered with an image of no size: the placeholder stays.
    readonly property bool pictureShown: picture.status === Image.Ready
                                         && picture.implicitWidth > 0

    implicitWidth: 272
    implicitHeight: width * 9 / 16

    function resolve() {
        fadeIn = thumbnailKey !== "" && !ThumbnailImages.touch(thumbnailKey);
    }
    onThumbnailKeyChanged: resolve()
    Component.onCompleted: resolve()

    // Under a picture that has fully faded in, the placeholder is not drawn at all.
    Rectangle {
        objectName: "thumbnailPlaceholder"
        anchors.fill: parent
        radius: root.radius
        color: AppTheme.surfaceContainerHighest
        visible: !(root.pictureShown && root.pictureOpacity === 1)

        AppIcon {
            anchors.centerIn: parent
            name: "movie"
            size: Math.min(36, parent.height * 0.4)
            color: Qt.rgba(AppTheme.onSurfaceVariant.r, AppTheme.onSurfaceVariant.g,
                           AppTheme.onSurfaceVariant.b, 0.4)
        }
    }

    // How much of the picture shows: at once when it was cached, faded in when it arrived later.
    property real pictureOpacity: fadeIn ? 0 : 1
    states: State {
        name: "shown"
        when: root.pictureShown && root.fadeIn
        PropertyChanges { root.pictureOpacity: 1 }
    }
    transitions: Transition {
        to: "shown"
        NumberAnimation { property: "pictureOpacity"; duration: 220 }
    }

    Image {
        id: picture
        anchors.fill: parent
        source: ThumbnailImages.sourceFor(root.thumbnailKey)
        asynchronous: true
        // Decoded at the size shown (device pixels, the width in steps of 32 so that resizing
        // the window reloads rarely), not at the thumbnails' 400x225: each tile on screen holds
        // its picture and the picture's texture.
        readonly property int shownWidth: Math.ceil(root.width * Screen.devicePixelRatio / 32) * 32
        sourceSize: Qt.size(shownWidth, Math.ceil(shownWidth * 9 / 16))
        // The pixmap cache would keep the "no picture" answer under the same address.
        cache: false
        fillMode: Image.PreserveAspectCrop
        smooth: true
        // Drawn through the rounding shader where the renderer has one; it stays in the scene
        // (transparent, not invisible) so its texture keeps being updated for the shader.
        opacity: rounded.active ? 0 : root.pictureOpacity
    }

    ShaderEffect {
        id: rounded
        readonly property bool active: GraphicsInfo.api !== GraphicsInfo.Software
                                       && root.pictureShown
        anchors.fill: parent
        visible: active
        opacity: root.pictureOpacity
        property variant pictureSource: picture
        property vector2d itemSize: Qt.vector2d(width, height)
        property real radius: root.radius
        // PreserveAspectCrop: the centred part of the picture with the item's aspect ratio.
        readonly property real pictureAspect: picture.implicitHeight > 0
                                              ? picture.implicitWidth / picture.implicitHeight : 1
        readonly property real itemAspect: height > 0 ? width / height : 1
        property vector4d crop: pictureAspect > itemAspect
            ? Qt.vector4d((1 - itemAspect / pictureAspect) / 2, 0, itemAspect / pictureAspect, 1)
            : Qt.vector4d(0, (1 - pictureAspect / itemAspect) / 2, 1, pictureAspect / itemAspect)
        fragmentShader: "qrc:/Vexalune/library/grid/shaders/rounded_picture.frag.qsb"
    }

    // The length, bottom right.
    Rectangle {
        visible: root.lengthText !== ""
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
        radius: 4
        color: Qt.rgba(0, 0, 0, 0.7)
        width: lengthLabel.implicitWidth + 12
        height: lengthLabel.implicitHeight + 4
        Text {
            id: lengthLabel
            anchors.centerIn: parent
            text: root.lengthText
            color: "white"
            font.pixelSize: 11
        }
    }

    // NEW, bottom left.
    Rectangle {
        visible: root.isNew
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 6
        radius: 4
        color: AppTheme.primary
        width: newLabel.implicitWidth + 12
        height: newLabel.implicitHeight + 4
        Text {
            id: newLabel
            anchors.centerIn: parent
            text: AppStrings.newBadge
            color: AppTheme.onPrimary
            font.pixelSize: 10
            font.weight: Font.Bold
        }
    }

    // The watched tick over NEW, or the progress bar along the bottom edge.
    Rectangle {
        visible: root.watched
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 6
        radius: 4
        color: Qt.rgba(0, 0, 0, 0.7)
        width: 18
        height: 18
        AppIcon {
            anchors.centerIn: parent
            name: "check"
            size: 14
            color: "white"
        }
    }

    Item {
        visible: root.progress >= 0 && !root.watched
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 3
        clip: true
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.45)
        }
        Rectangle {
            width: parent.width * root.barFraction
            height: parent.height
            color: AppTheme.primary
        }
    }
}
