pragma ComponentBehavior: Bound
import QtQuick

// One blurred copy of an item, rendered at a quarter of its size and blurred in two passes
// (across, then down). `output` is the texture that glass surfaces sample. Made by GlassBlurPool
// for shared copies, or directly where the strength animates (behind dialogs). It must not lie
// inside `source`.
Item {
    id: layer

    required property Item source
    required property real sigma
    readonly property real scale: 0.25
    readonly property int textureWidth: Math.max(1, Math.ceil((layer.source ? layer.source.width : 1) * layer.scale))
    readonly property int textureHeight: Math.max(1, Math.ceil((layer.source ? layer.source.height : 1) * layer.scale))
    readonly property Item output: result

    width: 0
    height: 0

    ShaderEffectSource {
        id: capture
        visible: false
        sourceItem: layer.source
        textureSize: Qt.size(layer.textureWidth, layer.textureHeight)
        smooth: true
    }

    ShaderEffect {
        id: across
        visible: false
        width: layer.textureWidth
        height: layer.textureHeight
        property var src: capture
        property point delta: Qt.point(1 / layer.textureWidth, 0)
        property real sigma: layer.sigma * layer.scale
        fragmentShader: "qrc:/Vexalune/widgets/shaders/glass_blur.frag.qsb"
    }

    ShaderEffectSource {
        id: acrossTexture
        visible: false
        sourceItem: across
        textureSize: Qt.size(layer.textureWidth, layer.textureHeight)
        smooth: true
    }

    ShaderEffect {
        id: down
        visible: false
        width: layer.textureWidth
        height: layer.textureHeight
        property var src: acrossTexture
        property point delta: Qt.point(0, 1 / layer.textureHeight)
        property real sigma: layer.sigma * layer.scale
        fragmentShader: "qrc:/Vexalune/widgets/shaders/glass_blur.frag.qsb"
    }

    ShaderEffectSource {
        id: result
        visible: false
        sourceItem: down
        textureSize: Qt.size(layer.textureWidth, layer.textureHeight)
        smooth: true
    }
}
