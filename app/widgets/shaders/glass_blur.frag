#version 440
// One pass of a separable Gaussian blur; run once across and once down.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 delta;   // one texel along the pass, in texture coordinates
    float sigma;  // in texels
};
layout(binding = 1) uniform sampler2D src;

void main() {
    vec4 sum = texture(src, qt_TexCoord0);
    if (sigma < 0.05) {
        fragColor = sum * qt_Opacity;
        return;
    }
    // Taps spread over three deviations; bilinear filtering averages between them.
    const int taps = 10;
    float spacing = max(1.0, 3.0 * sigma / float(taps));
    float total = 1.0;
    for (int i = 1; i <= taps; ++i) {
        float x = float(i) * spacing;
        float w = exp(-0.5 * x * x / (sigma * sigma));
        vec2 offset = delta * x;
        sum += (texture(src, qt_TexCoord0 + offset) + texture(src, qt_TexCoord0 - offset)) * w;
        total += 2.0 * w;
    }
    fragColor = sum / total * qt_Opacity;
}
