#include "render/gl/scene_shaders.h"

namespace tavrin::render {

// Height and displaced position are shared by the lit and the shadow vertex stages, so a displaced
// body casts the shadow of the shape it is drawn with.
#define TAVRIN_DISPLACE_GLSL                                                                              \
    "vec3 Displace(vec3 position, float h) {\n"                                                          \
    "    return position + normalize(position) * (h - uDisplacementBias) * uDisplacementStrength;\n"     \
    "}\n"

const char* const kLitVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
uniform mat4 uLightVP;
uniform mat3 uNormalMatrix;
uniform vec3 uCameraPos;
uniform bool uUseDisplacementTexture;
uniform sampler2D uDisplacementTex;
uniform float uDisplacementStrength;
uniform float uDisplacementBias;
uniform bool uUseProceduralSphere;
uniform int uProceduralSphereStacks;
uniform int uProceduralSphereSlices;
uniform int uProceduralSphereRow0;
uniform int uProceduralSphereRow1;
uniform int uProceduralSphereColStart;
uniform int uProceduralSphereColEnd;
uniform int uProceduralSphereColStep;
out vec3 vNormal;
out vec3 vWorldPos;
out vec3 vCameraRelativePos;
out vec4 vLightPos;
out vec2 vUv;
const float PI = 3.14159265358979;
)" TAVRIN_DISPLACE_GLSL R"(
float HeightAt(vec2 uv) { return textureLod(uDisplacementTex, uv, 0.0).r; }
void main() {
    vec3 position = aPos;
    vec3 normal = aNormal;
    vec2 uv = aUv;
    if (uUseProceduralSphere) {
        // Two rows walked in pairs of vertex ids form one triangle strip of the virtual grid.
        int pair = gl_VertexID / 2;
        int row = (gl_VertexID % 2 == 0) ? uProceduralSphereRow0 : uProceduralSphereRow1;
        int column = min(uProceduralSphereColStart + pair * max(uProceduralSphereColStep, 1), uProceduralSphereColEnd);
        float stacks = float(max(uProceduralSphereStacks, 1));
        float slices = float(max(uProceduralSphereSlices, 3));
        float phi = PI * float(row) / stacks;
        float theta = 2.0 * PI * float(column) / slices;
        position = vec3(sin(phi) * cos(theta), cos(phi), sin(phi) * sin(theta));
        normal = position;
        uv = vec2(1.0 - float(column) / slices, float(row) / stacks);
    }
    float h = uUseDisplacementTexture ? HeightAt(uv) : uDisplacementBias;
    if (uUseDisplacementTexture && uDisplacementStrength > 0.0) {
        vec2 texel = 1.0 / vec2(textureSize(uDisplacementTex, 0));
        float hL = HeightAt(uv - vec2(texel.x, 0.0));
        float hR = HeightAt(uv + vec2(texel.x, 0.0));
        float hD = HeightAt(uv - vec2(0.0, texel.y));
        float hU = HeightAt(uv + vec2(0.0, texel.y));
        float dU = (hR - hL) * 0.5;
        float dV = (hU - hD) * 0.5;
        vec3 t = cross(normal, vec3(0.0, 1.0, 0.0));
        t = length(t) < 0.01 ? normalize(cross(normal, vec3(1.0, 0.0, 0.0))) : normalize(t);
        vec3 b = normalize(cross(normal, t));
        float k = 2.0 * uDisplacementStrength;
        // t points against growing u and b along growing v: both terms tilt the normal downhill.
        normal = normalize(normal + t * dU * k - b * dV * k);
    }
    vec3 displaced = Displace(position, h);
    vec4 c = uModel * vec4(displaced, 1.0);
    vCameraRelativePos = c.xyz;
    vWorldPos = c.xyz + uCameraPos;
    vNormal = uNormalMatrix * normal;
    vLightPos = uLightVP * vec4(vWorldPos, 1.0);
    vUv = uv;
    gl_Position = uProj * uView * c;
}
)";

const char* const kLitFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorldPos;
in vec3 vCameraRelativePos;
in vec4 vLightPos;
in vec2 vUv;
uniform vec3 uColor;
uniform float uEmissive;
uniform vec3 uEye;
uniform vec3 uLightPos;
uniform vec3 uLightColor;
uniform float uLightIntensity;
uniform float uAmbientIntensity;
uniform float uMetresPerUnit;
uniform float uSpecularStrength;
uniform float uSpecularPower;
uniform float uNightLightStrength;
uniform bool uCastShadows;
uniform bool uUseInverseSquare;
uniform bool uUseAlbedoTexture;
uniform bool uUseNormalTexture;
uniform bool uUseSpecularTexture;
uniform bool uUseNightTexture;
uniform bool uUseCloudTexture;
uniform sampler2D uAlbedoTex;
uniform sampler2D uNormalTex;
uniform sampler2D uSpecularTex;
uniform sampler2D uNightTex;
uniform sampler2D uCloudTex;
uniform sampler2D uShadowMap;
out vec4 FragColor;
const float AU_METRES = 149597870700.0;

float ShadowAt(float ndl) {
    vec3 p = vLightPos.xyz / max(vLightPos.w, 1e-6);
    p = p * 0.5 + 0.5;
    if (p.x <= 0.0 || p.y <= 0.0 || p.z <= 0.0 || p.x >= 1.0 || p.y >= 1.0 || p.z >= 1.0) return 0.0;
    float bias = max(0.0008 * (1.0 - ndl), 0.00015);
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float shadowed = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            if (texture(uShadowMap, p.xy + vec2(x, y) * texel).r < p.z - bias) shadowed += 1.0;
    return shadowed / 9.0;
}

void main() {
    vec3 p = vCameraRelativePos;
    vec3 n = normalize(vNormal);
    if (dot(n, uEye - p) < 0.0) n = -n;  // thin one-sided parts are lit on the side facing the eye
    if (uUseNormalTexture) {
        // Tangent-space map (red along growing u, green towards the +Y pole), carried into world
        // axes by the sphere's tangent frame around the world's Y axis.
        vec3 m = texture(uNormalTex, vUv).rgb * 2.0 - 1.0;
        vec3 t = cross(n, vec3(0.0, 1.0, 0.0));
        t = length(t) < 0.01 ? normalize(cross(n, vec3(1.0, 0.0, 0.0))) : normalize(t);
        vec3 b = normalize(cross(n, t));
        n = normalize(n + 0.35 * (-m.x * t - m.y * b));
    }
    vec3 l = uLightPos - p;
    float d = length(l);
    vec3 L = l / max(d, 1e-6);
    float attenuation = 1.0;
    if (uUseInverseSquare && d > 1e-6) {
        float r = d * max(uMetresPerUnit, 1e-6) / AU_METRES;
        attenuation = 1.0 / max(r * r, 0.01);
    }
    vec3 V = normalize(uEye - p);
    float ndl = max(dot(n, L), 0.0);
    float s = (uCastShadows && ndl > 0.0) ? ShadowAt(ndl) : 0.0;
    vec3 base = uUseAlbedoTexture ? texture(uAlbedoTex, vUv).rgb : uColor;
    if (uUseCloudTexture) {
        vec3 cloud = texture(uCloudTex, vUv).rgb;
        float mask = clamp(max(cloud.r, max(cloud.g, cloud.b)), 0.0, 1.0);
        base = mix(base, vec3(1.0), 0.45 * mask);
    }
    float specularMask = uUseSpecularTexture ? texture(uSpecularTex, vUv).r : 0.0;
    vec3 nightColor = uUseNightTexture ? texture(uNightTex, vUv).rgb : vec3(0.0);
    vec3 direct = uLightColor * uLightIntensity * attenuation * (1.0 - s);
    vec3 diffuse = base * ndl * direct;
    vec3 H = (L + V) / max(length(L + V), 1e-6);
    float term = pow(max(dot(n, H), 0.0), max(uSpecularPower, 1.0)) * specularMask * max(uSpecularStrength, 0.0) * ndl;
    vec3 specular = direct * term;
    float visibility = ndl * (1.0 - s);
    float nightFactor = 1.0 - smoothstep(0.02, 0.18, visibility);
    vec3 night = pow(max(nightColor, vec3(0.0)), vec3(0.65)) * nightFactor * max(uNightLightStrength, 0.0);
    vec3 emissive = base * max(uEmissive, 0.0);
    vec3 ambient = base * uAmbientIntensity;
    FragColor = vec4(diffuse + specular + night + emissive + ambient, 1.0);
}
)";

const char* const kLineVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uView;
uniform mat4 uProj;
void main() { gl_Position = uProj * uView * vec4(aPos, 1.0); }
)";

const char* const kLineGeometryShader = R"(#version 330 core
layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;
uniform vec2 uViewport;
uniform float uWidth;
noperspective out float vAcross;
void main() {
    const float nearW = 1e-5;
    vec4 a = gl_in[0].gl_Position;
    vec4 b = gl_in[1].gl_Position;
    if (a.w < nearW && b.w < nearW) return;  // wholly behind the eye
    if (a.w < nearW) a = mix(a, b, (nearW - a.w) / (b.w - a.w));
    if (b.w < nearW) b = mix(b, a, (nearW - b.w) / (a.w - b.w));
    vec2 h = uViewport * 0.5;
    vec2 sa = a.xy / a.w * h;
    vec2 sb = b.xy / b.w * h;
    vec2 along = sb - sa;
    along = length(along) <= 1e-6 ? vec2(1.0, 0.0) : normalize(along);
    vec2 across = vec2(-along.y, along.x);
    float halfWidth = uWidth * 0.5 + 1.0;  // one pixel more for the soft edge
    vec2 side = across * halfWidth / h;
    vec2 reach = along * (uWidth * 0.5) / h;
    gl_Position = vec4(a.xy + (-reach + side) * a.w, a.z, a.w); vAcross = halfWidth; EmitVertex();
    gl_Position = vec4(a.xy + (-reach - side) * a.w, a.z, a.w); vAcross = -halfWidth; EmitVertex();
    gl_Position = vec4(b.xy + (reach + side) * b.w, b.z, b.w); vAcross = halfWidth; EmitVertex();
    gl_Position = vec4(b.xy + (reach - side) * b.w, b.z, b.w); vAcross = -halfWidth; EmitVertex();
    EndPrimitive();
}
)";

const char* const kLineFragmentShader = R"(#version 330 core
noperspective in float vAcross;
uniform vec3 uColor;
uniform float uWidth;
out vec4 FragColor;
void main() {
    float coverage = clamp(uWidth * 0.5 + 0.5 - abs(vAcross), 0.0, 1.0);
    FragColor = vec4(uColor * 0.9, coverage);
}
)";

const char* const kStarVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aColor;
layout(location = 2) in float aIntensity;
layout(location = 3) in float aSize;
uniform mat4 uView;
uniform mat4 uProj;
out vec3 vColor;
out float vIntensity;
void main() {
    gl_Position = uProj * uView * vec4(aPos, 1.0);
    gl_PointSize = aSize;
    vColor = aColor;
    vIntensity = aIntensity;
}
)";

const char* const kStarFragmentShader = R"(#version 330 core
in vec3 vColor;
in float vIntensity;
out vec4 FragColor;
void main() {
    vec2 q = gl_PointCoord * 2.0 - 1.0;
    float r2 = dot(q, q);
    if (r2 > 1.0) discard;
    float core = exp(-14.0 * r2);
    float halo = pow(max(1.0 - r2, 0.0), 3.0);
    FragColor = vec4(vColor * vIntensity * (core + 0.06 * halo), 1.0);
}
)";

const char* const kShadowVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uLightVP;
uniform bool uUseDisplacementTexture;
uniform sampler2D uDisplacementTex;
uniform float uDisplacementStrength;
uniform float uDisplacementBias;
)" TAVRIN_DISPLACE_GLSL R"(
void main() {
    float h = uUseDisplacementTexture ? textureLod(uDisplacementTex, aUv, 0.0).r : uDisplacementBias;
    gl_Position = uLightVP * uModel * vec4(Displace(aPos, h), 1.0);
}
)";

const char* const kShadowFragmentShader = R"(#version 330 core
void main() {}
)";

const char* const kFullScreenVertexShader = R"(#version 330 core
out vec2 vUv;
void main() {
    // One oversized triangle covers the screen: (-1,-1), (3,-1), (-1,3).
    vec2 position = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = position * 0.5 + 0.5;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// Half resolution: each output pixel is the mean of the four scene pixels it covers, each taken
// through the soft knee first, so a single bright pixel (a star) blooms as it would at full size.
const char* const kBrightFragmentShader = R"(#version 330 core
uniform sampler2D uHdrBuffer;
uniform float uThreshold;
out vec4 FragColor;
vec3 Bright(ivec2 p, ivec2 last) {
    vec3 c = texelFetch(uHdrBuffer, min(p, last), 0).rgb;
    float luminance = dot(c, vec3(0.2126, 0.7152, 0.0722));
    float soft = clamp((luminance - uThreshold) / max(uThreshold * 0.5, 0.0001), 0.0, 1.0);
    return c * soft;
}
void main() {
    ivec2 last = textureSize(uHdrBuffer, 0) - 1;
    ivec2 p = ivec2(gl_FragCoord.xy) * 2;
    vec3 sum = Bright(p, last) + Bright(p + ivec2(1, 0), last) + Bright(p + ivec2(0, 1), last) + Bright(p + ivec2(1, 1), last);
    FragColor = vec4(sum * 0.25, 1.0);
}
)";

// The 13-tap downsample of the physically based bloom (a centre, an inner ring of four and an outer
// ring of eight bilinear taps, weights summing to 1), from a level to the next one at half its size.
const char* const kDownsampleFragmentShader = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTex;
uniform vec2 uTexelSize;
out vec4 FragColor;
vec3 Tap(float x, float y) { return texture(uTex, vUv + uTexelSize * vec2(x, y)).rgb; }
void main() {
    vec3 outerCorners = Tap(-2.0, 2.0) + Tap(2.0, 2.0) + Tap(-2.0, -2.0) + Tap(2.0, -2.0);
    vec3 outerEdges = Tap(0.0, 2.0) + Tap(-2.0, 0.0) + Tap(2.0, 0.0) + Tap(0.0, -2.0);
    vec3 inner = Tap(-1.0, 1.0) + Tap(1.0, 1.0) + Tap(-1.0, -1.0) + Tap(1.0, -1.0);
    vec3 sum = Tap(0.0, 0.0) * 0.125 + outerCorners * 0.03125 + outerEdges * 0.0625 + inner * 0.125;
    FragColor = vec4(sum, 1.0);
}
)";

// The 3 x 3 tent upsample (weights 1 2 1 / 2 4 2 / 1 2 1 over 16), its taps "uRadius" texels of the
// smaller level apart.
const char* const kUpsampleFragmentShader = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTex;
uniform vec2 uTexelSize;
uniform float uRadius;
out vec4 FragColor;
vec3 Tap(float x, float y) { return texture(uTex, vUv + uTexelSize * uRadius * vec2(x, y)).rgb; }
void main() {
    vec3 sum = Tap(0.0, 0.0) * 4.0;
    sum += (Tap(-1.0, 0.0) + Tap(1.0, 0.0) + Tap(0.0, -1.0) + Tap(0.0, 1.0)) * 2.0;
    sum += Tap(-1.0, -1.0) + Tap(1.0, -1.0) + Tap(-1.0, 1.0) + Tap(1.0, 1.0);
    FragColor = vec4(sum / 16.0, 1.0);
}
)";

const char* const kCompositeFragmentShader = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uHdrBuffer;
uniform sampler2D uBloomBuffer;
uniform float uBloomStrength;
uniform float uExposure;
out vec4 FragColor;
vec3 Aces(vec3 x) { return clamp(x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }
void main() {
    vec3 c = texture(uHdrBuffer, vUv).rgb + texture(uBloomBuffer, vUv).rgb * uBloomStrength;
    c = Aces(c * uExposure);
    FragColor = vec4(pow(c, vec3(1.0 / 2.2)), 1.0);
}
)";

#undef TAVRIN_DISPLACE_GLSL

}  // namespace tavrin::render
