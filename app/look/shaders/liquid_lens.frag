#version 440
// The navigation bar's lens: inside the bubble (a pill), what lies behind is magnified towards
// the centre and, near the rim, pulled in from beyond the edge with a faint colour split, as a
// drop of glass would bend it; outside the bubble it passes unchanged.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 areaSize;  // the filtered area, pixels
    vec4 bubble;    // left, top, width, height within the area, pixels
    float edge;     // thickness of the refracting rim, pixels
};
layout(binding = 1) uniform sampler2D source;

void main() {
    vec2 p = qt_TexCoord0 * areaSize;
    vec4 direct = texture(source, qt_TexCoord0);
    vec2 centre = bubble.xy + bubble.zw * 0.5;
    float radius = min(bubble.z, bubble.w) * 0.5;
    vec2 halfCore = max(bubble.zw * 0.5 - vec2(radius), vec2(0.0));
    vec2 q = abs(p - centre) - halfCore;
    float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    if (dist > 1.0) {
        fragColor = direct * qt_Opacity;
        return;
    }
    vec2 core = clamp(p, centre - halfCore, centre + halfCore);
    vec2 normal = p - core;
    float len = length(normal);
    normal = len > 0.001 ? normal / len : vec2(0.0);

    float depth = clamp(-dist / max(edge, 1.0), 0.0, 1.0); // 0 at the rim, 1 past it
    float rim = (1.0 - depth) * (1.0 - depth);
    vec2 pos = centre + (p - centre) * mix(0.96, 0.86, smoothstep(0.0, 1.0, depth));
    pos += normal * rim * edge * 1.4;
    vec2 split = normal * rim * 1.6;

    vec4 g = texture(source, pos / areaSize);
    float red = texture(source, (pos + split) / areaSize).r;
    float blue = texture(source, (pos - split) / areaSize).b;
    vec4 bent = vec4(red, g.g, blue, g.a);
    bent.rgb += vec3(0.05) * rim * bent.a;

    float inside = clamp(0.5 - dist, 0.0, 1.0);
    fragColor = mix(direct, bent, inside) * qt_Opacity;
}
