pragma ComponentBehavior: Bound
import QtQuick
import Vexalune

// The blurred layer beneath this item, clipped to rounded corners. Shows nothing where blur is
// off (the software renderer), so the surface above falls back to its translucent fill.
ShaderEffect {
    id: frost

    property Item blurSource: GlassEffects.backdrop
    property real sigma: 18
    property real radius: 0
    property vector4d radii: Qt.vector4d(radius, radius, radius, radius)

    readonly property var src: sampler.texture
    readonly property vector4d rect: Qt.vector4d(sampler.sourceRect.x, sampler.sourceRect.y,
                                                 sampler.sourceRect.width, sampler.sourceRect.height)
    readonly property size itemSize: Qt.size(width, height)
    readonly property bool active: sampler.texture !== null

    visible: active
    fragmentShader: "qrc:/Vexalune/look/shaders/glass_sample.frag.qsb"

    GlassBlurSampler {
        id: sampler
        anchors.fill: parent
        source: frost.blurSource
        sigma: frost.sigma
    }
}
