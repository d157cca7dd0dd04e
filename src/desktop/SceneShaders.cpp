/*
 * Draws the 3D scene in passes that depend on each other's order. The shadow pass fills a depth
 * map through uLightViewProj; the lit pass projects its own surface points through the same matrix
 * to look that map up, so both must get equal values. Sun, sky and highlight are worked out per
 * vertex, and the fragment stage only adds texture, shadow and fog. The lit strings carry no
 * #version line, so one has to be put before them, ahead of any FULL define, and both stages need
 * the same choice because vLight exists only under FULL. The edge pass reads the finished picture.
 */
#include "desktop/SceneShaders.h"

namespace desktop::shaders {

// Attributes: 0 position, 1 normal, 2 uv, 10 joints, 11 weights (per vertex); 3-6 the model
// matrix, 7 colour, 8 emissive rgb and metallic, 9 roughness (per instance).
const char* const kLitVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aEmissive;
layout(location = 9) in vec4 aSurface;
layout(location = 10) in uvec4 aJoints;
layout(location = 11) in vec4 aWeights;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform int uSkinned;
uniform mat4 uJoints[48];
uniform float uNormalOffset;
uniform vec3 uSunDir;  // towards the sun
uniform vec3 uSunColor;
uniform vec3 uSkyLight;  // light from above
uniform vec3 uGroundLight;
uniform vec3 uEye;
uniform vec3 uEyeForward;
out vec2 vUv;
out float vAlpha;
out vec3 vAmbient;  // sky, ground and emissive light, and the sky's reflection
out vec3 vSun;      // the sun's diffuse and highlight, before the shadow
out float vDepth;
#ifdef FULL
out vec3 vLight;
#endif
void main() {
    vec4 local = vec4(aPos, 1.0);
    vec3 normal = aNormal;
    if (uSkinned == 1) {
        mat4 skin = aWeights.x * uJoints[aJoints.x] + aWeights.y * uJoints[aJoints.y] +
                    aWeights.z * uJoints[aJoints.z] + aWeights.w * uJoints[aJoints.w];
        local = skin * local;
        normal = mat3(skin) * normal;
    }
    vec4 world = aModel * local;
    vec3 n = normalize(mat3(aModel) * normal);
    vec3 toEye = uEye - world.xyz;
    vec3 v = normalize(toEye);
    // Lighting of the low-poly, flat-faced meshes at their corners: Lambert diffuse and a GGX
    // highlight with Schlick's Fresnel for the sun; the sky and the ground's bounce light.
    float metallic = aEmissive.a;
    float rough = clamp(aSurface.x, 0.08, 1.0);
    vec3 diffuseColor = aColor.rgb * (1.0 - metallic);
    vec3 f0 = mix(vec3(0.04), aColor.rgb, metallic);
    float ndl = max(dot(n, uSunDir), 0.0);
#ifdef FULL
    vec3 h = normalize(uSunDir + v);
    float ndv = max(dot(n, v), 1e-3);
    float ndh = max(dot(n, h), 0.0);
    float a2 = rough * rough * rough * rough;
    float d = ndh * ndh * (a2 - 1.0) + 1.0;
    float k = (rough + 1.0) * (rough + 1.0) / 8.0;
    float g = ndl / (ndl * (1.0 - k) + k) * ndv / (ndv * (1.0 - k) + k);
    vec3 fresnel = f0 + (1.0 - f0) * pow(1.0 - max(dot(v, h), 0.0), 5.0);
    vec3 specular = a2 / (3.14159265 * d * d) * g * fresnel / (4.0 * ndl * ndv + 1e-4);
#else
    // The plain variant (the lowest quality) leaves the highlight out.
    vec3 specular = vec3(0.0);
#endif
    vSun = (diffuseColor + specular) * ndl * uSunColor;
    vec3 ambient = mix(uGroundLight, uSkyLight, n.y * 0.5 + 0.5);
    vAmbient = diffuseColor * ambient + f0 * ambient * (1.0 - 0.6 * rough) + aEmissive.rgb;
    vAlpha = aColor.a;
    vUv = aUv;
    vDepth = dot(-toEye, uEyeForward);
#ifdef FULL
    // The shadow map's lookup, a little off the surface along its normal against self-shadowing.
    vec4 l = uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0);
    vLight = l.xyz * 0.5 + 0.5;
#endif
    gl_Position = uViewProj * world;
}
)";

// Only the sun's share is multiplied by the shadow, so a shaded surface keeps its ambient and
// emissive light. The four taps form a slightly turned square, and the light depth is capped at
// 1.0 so points past the map's far plane compare as if on it. On roads the centre line covers
// 0.485 to 0.515 of the width, with eight dashes per unit of vUv.y, each as long as its gap. Fog
// grows with the square of the distance: with uFog at 100 and 500, a depth of 300 gives 0.5 and
// hides a quarter. The two uFog values must differ, as their difference divides.
const char* const kLitFragment = R"(in vec2 vUv;
in float vAlpha;
in vec3 vAmbient;
in vec3 vSun;
in float vDepth;
uniform vec3 uFogColor;
uniform vec2 uFog;  // where the fog starts and where it hides everything (metres ahead)
uniform int uRoad;
uniform sampler2D uTex;
out vec4 fragColor;

#ifdef FULL
in vec3 vLight;
uniform float uShadowSpread;  // between the taps, in the map's coordinates
uniform sampler2DShadow uShadow;

// Four taps round the point, each comparing one texel: a soft edge a few texels wide. Outside
// the map's square its border (the far depth) leaves the sun unhidden.
float sunVisible() {
    vec3 p = vec3(vLight.xy, min(vLight.z, 1.0));
    float t = uShadowSpread;
    return 0.25 * (texture(uShadow, p + vec3(-t, -0.4 * t, 0.0)) + texture(uShadow, p + vec3(0.4 * t, -t, 0.0)) +
                   texture(uShadow, p + vec3(t, 0.4 * t, 0.0)) + texture(uShadow, p + vec3(-0.4 * t, t, 0.0)));
}
#else
float sunVisible() {
    return 1.0;
}
#endif

void main() {
    vec3 base = texture(uTex, vUv).rgb;
    if (uRoad == 1) {
        // Asphalt with a dashed centre line and solid edge lines.
        base *= 0.35;
        float x = vUv.x;
        bool edge = x < 0.04 || x > 0.96;
        bool centre = abs(x - 0.5) < 0.015 && fract(vUv.y * 8.0) < 0.5;
        if (edge || centre) base = vec3(0.95, 0.95, 0.85);
    }
    vec3 colour = base * (vAmbient + vSun * sunVisible());
    float fog = clamp((vDepth - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    fragColor = vec4(mix(colour, uFogColor, fog * fog), vAlpha);
}
)";

// Uses the same attribute locations and the same joint blend as kLitVertex, so one vertex layout
// serves both passes. A change to the skinning there has to be repeated here, or shadows part from
// the bodies that cast them. Weights of 0.75 and 0.25 on joints 2 and 5 give 0.75 of matrix 2 plus
// 0.25 of matrix 5; weights should add up to 1, since the sum also scales w. The array length
// matches kMaxJoints.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 aModel;
layout(location = 10) in uvec4 aJoints;
layout(location = 11) in vec4 aWeights;
uniform mat4 uLightViewProj;
uniform int uSkinned;
uniform mat4 uJoints[48];
void main() {
    vec4 local = vec4(aPos, 1.0);
    if (uSkinned == 1)
        local = (aWeights.x * uJoints[aJoints.x] + aWeights.y * uJoints[aJoints.y] +
                 aWeights.z * uJoints[aJoints.z] + aWeights.w * uJoints[aJoints.w]) * local;
    gl_Position = uLightViewProj * (aModel * local);
}
)";

// Has no colour output: the depth the rasteriser writes by itself is all this pass needs, so an
// empty main is enough.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// The sky: a full-screen triangle behind everything (at the far plane, drawn where nothing else
// was), coloured by the height of the view ray: the camera's background colour overhead, paler
// towards the horizon.
const char* const kSkyVertex = R"(#version 330 core
uniform vec3 uForward;  // the view axis
uniform vec3 uRight;    // scaled by the half width of the view at distance 1
uniform vec3 uUp;       // scaled by the half height
out vec3 vRay;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vRay = uForward + p.x * uRight + p.y * uUp;
    gl_Position = vec4(p, 0.999999, 1.0);
}
)";

// The interpolated ray is not of unit length, so its height is divided by its length, giving the
// sine of the angle above the horizon. The factor 4 completes the change to uZenith at a sine of
// 0.25, about 14 degrees up; 0.125 gives an even mix, and rays below the horizon clamp to
// uHorizon.
const char* const kSkyFragment = R"(#version 330 core
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    float up = vRay.y * inversesqrt(dot(vRay, vRay));
    fragColor = vec4(mix(uHorizon, uZenith, clamp(up * 4.0, 0.0, 1.0)), 1.0);
}
)";

// Builds its corners (-1,-1), (3,-1) and (-1,3) from gl_VertexID, so it needs a draw of three
// vertices and no attributes; the part outside the screen is clipped. The fragment stage that goes
// with it takes at most half of the neighbours' average: a white pixel with black above and white
// on the other sides has upDown 1 and sideways 0, a blend of 0.5 and so a result of 0.75.
const char* const kEdgeVertex = R"(#version 330 core
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Edge smoothing on the finished picture, in five taps: where the brightness steps at a pixel,
// it is blended with its two neighbours across the step (above and below, or either side),
// which softens the stair steps of slanted edges; flat areas keep their pixels.
const char* const kEdgeFragment = R"(#version 330 core
uniform sampler2D uPicture;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(uPicture, 0) - 1;
    vec3 c = texelFetch(uPicture, p, 0).rgb;
    vec3 w = texelFetch(uPicture, ivec2(max(p.x - 1, 0), p.y), 0).rgb;
    vec3 e = texelFetch(uPicture, ivec2(min(p.x + 1, last.x), p.y), 0).rgb;
    vec3 s = texelFetch(uPicture, ivec2(p.x, max(p.y - 1, 0)), 0).rgb;
    vec3 n = texelFetch(uPicture, ivec2(p.x, min(p.y + 1, last.y)), 0).rgb;
    float lc = luma(c), lw = luma(w), le = luma(e), ls = luma(s), ln = luma(n);
    float sideways = abs(lw + le - 2.0 * lc), upDown = abs(ls + ln - 2.0 * lc);
    float range = max(lc, max(max(lw, le), max(ls, ln))) - min(lc, min(min(lw, le), min(ls, ln)));
    // How much of an edge this is: nothing below a small step, all of it from a clear one.
    float edge = smoothstep(0.04, 0.2, range);
    // Blend across the edge: with the pixels above and below where the step is up and down.
    vec3 blend = upDown > sideways ? 0.5 * (s + n) : 0.5 * (w + e);
    fragColor = vec4(mix(c, mix(c, blend, 0.5), edge), 1.0);
}
)";

}  // namespace desktop::shaders
