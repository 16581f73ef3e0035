#version 440
// A Gaussian blur in one pass, read from the mipmap level of a quarter-size capture at which the
// deviation is about two texels (so bilinear taps one texel apart sample it smoothly): a 9 x 9
// grid of taps over the level's texels, written into an eighth-size texture.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 texel;   // one texel of the capture's full level, in texture coordinates
    float sigma;  // in texels of the capture's full level
};
layout(binding = 1) uniform sampler2D src;

void main() {
    if (sigma < 0.05) {
        fragColor = textureLod(src, qt_TexCoord0, 0.0) * qt_Opacity;
        return;
    }
    float level = clamp(floor(log2(max(sigma / 2.0, 1.0))), 0.0, 3.0);
    float scale = exp2(level);
    float s = sigma / scale;                 // deviation in texels of that level
    float spacing = max(1.0, 2.2 * s / 4.0); // nine taps reach 2.2 deviations each way
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int j = -4; j <= 4; ++j) {
        for (int i = -4; i <= 4; ++i) {
            vec2 offset = vec2(float(i), float(j)) * spacing;
            float w = exp(-0.5 * dot(offset, offset) / (s * s));
            sum += textureLod(src, qt_TexCoord0 + offset * texel * scale, level) * w;
            total += w;
        }
    }
    fragColor = sum / total * qt_Opacity;
}
