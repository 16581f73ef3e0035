pragma ComponentBehavior: Bound
import QtQuick

// One blurred copy of an item: rendered at a quarter of its size with mipmaps, then blurred in one
// pass into an eighth-size texture (the blur leaves nothing finer), so a copy costs two small
// render passes however large the item is. `output` is the texture that glass surfaces sample. Made by
// GlassBlurPool for shared copies, or directly where the strength animates (behind dialogs). It
// must not lie inside `source`.
Item {
    id: layer

    required property Item source
    required property real sigma
    readonly property real sourceWidth: layer.source ? layer.source.width : 1
    readonly property real sourceHeight: layer.source ? layer.source.height : 1
    readonly property int captureWidth: Math.max(1, Math.ceil(layer.sourceWidth / 4))
    readonly property int captureHeight: Math.max(1, Math.ceil(layer.sourceHeight / 4))
    readonly property int outputWidth: Math.max(1, Math.ceil(layer.sourceWidth / 8))
    readonly property int outputHeight: Math.max(1, Math.ceil(layer.sourceHeight / 8))
    readonly property Item output: result

    width: 0
    height: 0

    ShaderEffectSource {
        id: capture
        visible: false
        sourceItem: layer.source
        textureSize: Qt.size(layer.captureWidth, layer.captureHeight)
        smooth: true
        mipmap: true
    }

    ShaderEffect {
        id: blur
        visible: false
        width: layer.outputWidth
        height: layer.outputHeight
        property var src: capture
        property point texel: Qt.point(1 / layer.captureWidth, 1 / layer.captureHeight)
        property real sigma: layer.sigma / 4
        fragmentShader: "qrc:/Vexalune/look/shaders/glass_blur.frag.qsb"
    }

    ShaderEffectSource {
        id: result
        visible: false
        sourceItem: blur
        textureSize: Qt.size(layer.outputWidth, layer.outputHeight)
        smooth: true
    }
}
