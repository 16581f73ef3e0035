#version 440
// Shows the part of a shared blurred texture that lies under this item, clipped to a rounded
// rectangle with its own radius per corner.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 rect;      // this item within the texture: x, y, width, height as fractions
    vec2 itemSize;  // pixels
    vec4 radii;     // top left, top right, bottom right, bottom left, pixels
};
layout(binding = 1) uniform sampler2D src;

void main() {
    vec4 color = texture(src, rect.xy + qt_TexCoord0 * rect.zw);
    vec2 halfSize = itemSize * 0.5;
    vec2 q = qt_TexCoord0 * itemSize - halfSize;
    float r = q.x < 0.0 ? (q.y < 0.0 ? radii.x : radii.w) : (q.y < 0.0 ? radii.y : radii.z);
    r = min(r, min(halfSize.x, halfSize.y));
    vec2 d = abs(q) - halfSize + vec2(r);
    float dist = length(max(d, 0.0)) + min(max(d.x, d.y), 0.0) - r;
    float coverage = clamp(0.5 - dist, 0.0, 1.0);
    fragColor = color * coverage * qt_Opacity;
}
