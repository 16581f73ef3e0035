#version 440
// A picture cropped to fill its item (centred), with rounded corners.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 crop;      // the part of the texture shown: x, y, width, height as fractions
    vec2 itemSize;  // pixels
    float radius;   // pixels
};
layout(binding = 1) uniform sampler2D pictureSource;

void main() {
    vec4 color = texture(pictureSource, crop.xy + qt_TexCoord0 * crop.zw);
    vec2 halfSize = itemSize * 0.5;
    vec2 q = qt_TexCoord0 * itemSize - halfSize;
    float r = min(radius, min(halfSize.x, halfSize.y));
    vec2 d = abs(q) - halfSize + vec2(r);
    float dist = length(max(d, 0.0)) + min(max(d.x, d.y), 0.0) - r;
    float coverage = clamp(0.5 - dist, 0.0, 1.0);
    fragColor = color * coverage * qt_Opacity;
}
