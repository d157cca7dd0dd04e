/*
 * Draws the renderers of a world into whichever framebuffer is bound when draw is called. Draw
 * picks the quality and the camera and sets the sun's matrix; collect then sorts the pieces into
 * instanced groups, skinned pieces, translucent pieces and merged chunks; the shadow pass fills a
 * depth map from the sun; and the lit pass reads it while drawing the picture. That order matters,
 * as collect culls against the sun's matrix and both passes draw what collect left behind. Rigid
 * opaque pieces that stay unchanged move from the groups into chunks, and come out again when they
 * change or stop being submitted. Meshes sit in one list that only grows, so groups, stills and
 * chunks can refer to them by index. The GL context must be current for construction, drawing and
 * destruction alike.
 */
#include "desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "desktop/Frustum.h"
#include "desktop/SceneShaders.h"
#include "desktop/Textures.h"
#include "engine/HeadlessServices.h"
#include "engine/World.h"
#include "engine/render/HeadlessRender.h"
#include "platform/anim/Animator.h"
#include "platform/anim/BoneLinks.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"

namespace desktop {

using platform::RenderShape;
using platform::Vector3;

namespace {

constexpr float kPi = 3.14159265358979323846f;
// The shadow map's box reaches this far above and below the ground it covers (tall buildings).
constexpr float kShadowDepth = 160.0f;
// A piece that has not changed for this many frames joins the merged geometry of its patch of
// ground (a square this many metres a side).
constexpr int kSettleFrames = 30;
constexpr float kChunkMetres = 40.0f;
// Stand-in shapes: a dull, rough, non-metal surface.
constexpr float kShapeRoughness = 0.85f;

// Gathers vertices and triangle indices in memory until upload hands them to GL. Indices count
// from the start of v, so a vertex must be added before a triangle can name it.
struct Builder {
    std::vector<platform::ModelVertex> v;
    std::vector<uint32_t> i;
    // Returns the new vertex's index. Vertices are not shared between faces here: corners at the
    // same place need different normals or texture coordinates.
    uint32_t add(platform::Vector3 p, platform::Vector3 n, float u, float w) {
        platform::ModelVertex x;
        x.position = p;
        x.normal = n;
        x.uv[0] = u, x.uv[1] = w;
        v.push_back(x);
        return static_cast<uint32_t>(v.size() - 1);
    }
    // Splits the quad along a-c into a, b, c and a, c, d. The corners must be given in order round
    // the face, and their direction decides which side litPass culls.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { i.insert(i.end(), {a, b, c, a, c, d}); }
};

// A unit box centred on the origin (-0.5..0.5).
Builder box() {
    // Comes to 24 vertices rather than 8, because each corner belongs to three faces with three
    // different normals.
    Builder b;
    const platform::Vector3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                          {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const auto& n : normals) {
        // Two axes across the face.
        const platform::Vector3 u =
            std::abs(n.y) > 0.5f ? platform::Vector3{1, 0, 0} : platform::Vector3{0, 1, 0};
        // Taking w from the normal and u keeps the corners below turning the same way on all six
        // faces. For the top face, n = (0,1,0) and u = (1,0,0) give w = (0,0,-1), so a, e, f, g
        // run clockwise seen from above, as litPass expects of an outer face.
        const platform::Vector3 w = platform::Vector3::cross(n, u);
        const platform::Vector3 c = n * 0.5f;
        const uint32_t a = b.add(c - u * 0.5f - w * 0.5f, n, 0, 0);
        const uint32_t e = b.add(c + u * 0.5f - w * 0.5f, n, 1, 0);
        const uint32_t f = b.add(c + u * 0.5f + w * 0.5f, n, 1, 1);
        const uint32_t g = b.add(c - u * 0.5f + w * 0.5f, n, 0, 1);
        b.quad(a, e, f, g);
    }
    return b;
}

// A plane of 1 x 1 in x and z, facing up (uv across x, along z).
Builder plane() {
    Builder b;
    const platform::Vector3 up{0, 1, 0};
    // C++ may evaluate these add calls in any order, yet each returns the index of its own corner,
    // so the quad's winding holds either way.
    b.quad(b.add({-0.5f, 0, -0.5f}, up, 0, 0), b.add({-0.5f, 0, 0.5f}, up, 0, 1),
           b.add({0.5f, 0, 0.5f}, up, 1, 1), b.add({0.5f, 0, -0.5f}, up, 1, 0));
    return b;
}

// A sphere of diameter 1 (stretch 0), or a capsule of diameter 1 whose caps' centres lie `stretch`
// apart (height 1 + stretch).
Builder sphere(float stretch) {
    Builder b;
    const int rings = 12, segments = 18;
    // Rings run from the top pole (r = 0) to the bottom one (r = 12), both ends included: 13 rings
    // for 12 bands.
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * r / rings;
        const float y = std::cos(phi) * 0.5f;
        // The upper half, equator included, moves up and the rest down, so the band between rings
        // 6 and 7 becomes the capsule's straight side. With stretch 1 the poles land at 0.5 + 0.5
        // = 1 and -1, a height of 2.
        const float off = stretch * (r <= rings / 2 ? 0.5f : -0.5f);
        // The last column repeats the first one's position with u = 1 instead of 0; without it the
        // texture would run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float th = 2 * kPi * s / segments;
            const platform::Vector3 n{std::sin(phi) * std::cos(th), std::cos(phi),
                                      std::sin(phi) * std::sin(th)};
            b.add({n.x * 0.5f, y + off, n.z * 0.5f}, n, float(s) / segments, float(r) / rings);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // Here c lies straight below a in the next ring, 19 vertices further on: for r = 1, s
            // = 0, a is 19 and c is 38.
            const uint32_t a = r * (segments + 1) + s, c = a + segments + 1;
            b.quad(a, a + 1, c + 1, c);
        }
    return b;
}

// A cylinder of diameter 1 and height 1 along y, with caps.
Builder cylinder() {
    Builder b;
    const int segments = 18;
    // Each step adds a bottom and then a top vertex, so column s owns indices 2s and 2s + 1; the
    // side quads below count on that pairing.
    for (int s = 0; s <= segments; ++s) {
        const float th = 2 * kPi * s / segments;
        const platform::Vector3 n{std::cos(th), 0, std::sin(th)};
        b.add({n.x * 0.5f, -0.5f, n.z * 0.5f}, n, float(s) / segments, 0);
        b.add({n.x * 0.5f, 0.5f, n.z * 0.5f}, n, float(s) / segments, 1);
    }
    for (int s = 0; s < segments; ++s) b.quad(2 * s, 2 * s + 1, 2 * s + 3, 2 * s + 2);
    // The caps get rim vertices of their own, since those of the side carry normals that point
    // outwards.
    for (float y : {-0.5f, 0.5f}) {
        const platform::Vector3 n{0, y, 0};
        const uint32_t c = b.add({0, y, 0}, n, 0.5f, 0.5f);
        for (int s = 0; s < segments; ++s) {
            // Both angles come from whole steps, so the end of one slice is computed like the
            // start of the next and no gap opens between them.
            const float t0 = 2 * kPi * s / segments, t1 = 2 * kPi * (s + 1) / segments;
            const uint32_t p = b.add({std::cos(t0) * 0.5f, y, std::sin(t0) * 0.5f}, n, 0, 0);
            const uint32_t q = b.add({std::cos(t1) * 0.5f, y, std::sin(t1) * 0.5f}, n, 1, 0);
            // Seen from outside, the two caps turn opposite ways, so the rim points swap places to
            // keep each cap facing outwards.
            if (y > 0)
                b.i.insert(b.i.end(), {c, q, p});
            else
                b.i.insert(b.i.end(), {c, p, q});
        }
    }
    return b;
}

// The length of the longest of the matrix's three axes (its largest scale).
float largestScale(const float* m) {
    // Compares squared lengths and takes one root at the end. Axes of length 1, 3 and 2 give 3,
    // and a bounding radius multiplied by that still covers a piece scaled unevenly.
    float s = 0.0f;
    for (int c = 0; c < 3; ++c)
        s = std::max(s, m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]);
    return std::sqrt(s);
}

// The matrix is stored column by column, with the translation in m[12] to m[14]. The bottom row is
// ignored, so this suits affine matrices and not projections.
Vector3 transformPoint(const float* m, const Vector3& p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 rgb(const platform::Color& c) {
    return {c.r, c.g, c.b};
}

}  // namespace

// Points from the ground towards the sun, with length 1. The lit pass shades by it and draw
// negates it to look along the light, so shading and shadows agree as long as both take it from
// here.
Vector3 SceneRenderer::sunDirection() {
    return Vector3{0.35f, 1.0f, -0.45f}.normalized();
}

// Compiles the programs, makes the samplers and uploads the built-in shapes, so the GL context
// must already be current. Framebuffers and shadow map wait until a frame needs them.
SceneRenderer::SceneRenderer(Textures& textures) : textures_(textures) {
    // The lit program plain (no shadow map, no highlights: the lowest quality) and full.
    for (int shadows = 0; shadows < 2; ++shadows) {
        // GLSL wants #version before anything else but comments and blanks, so the define goes
        // after it and both are put in front of the shared source.
        const std::string head = shadows ? "#version 330 core\n#define FULL 1\n" : "#version 330 core\n";
        // Named strings, because the pointers from c_str must stay valid while buildProgram reads
        // them.
        const std::string vertex = head + shaders::kLitVertex, fragment = head + shaders::kLitFragment;
        const GLuint p = lit_[shadows] = buildProgram(vertex.c_str(), fragment.c_str());
        // A uniform that a variant does not use gets location -1, and GL ignores writes to -1;
        // litPass can therefore set the same uniforms for both variants.
        auto at = [&](const char* name) { return glGetUniformLocation(p, name); };
        // Filled by position: the names must stay in the order of the members of LitUniforms.
        litUniforms_[shadows] = {at("uViewProj"),  at("uLightViewProj"), at("uSkinned"),  at("uJoints"),
                                 at("uSunDir"),    at("uSunColor"),      at("uSkyLight"), at("uGroundLight"),
                                 at("uEye"),       at("uFogColor"),      at("uFog"),      at("uShadowSpread"),
                                 at("uShadow"),    at("uRoad"),          at("uTex"),      at("uNormalOffset"),
                                 at("uEyeForward")};
    }
    shadow_ = buildProgram(shaders::kShadowVertex, shaders::kShadowFragment);
    sViewProj_ = glGetUniformLocation(shadow_, "uLightViewProj");
    sSkinned_ = glGetUniformLocation(shadow_, "uSkinned");
    sJoints_ = glGetUniformLocation(shadow_, "uJoints");
    sky_ = buildProgram(shaders::kSkyVertex, shaders::kSkyFragment);
    skyForward_ = glGetUniformLocation(sky_, "uForward");
    skyRight_ = glGetUniformLocation(sky_, "uRight");
    skyUp_ = glGetUniformLocation(sky_, "uUp");
    skyZenith_ = glGetUniformLocation(sky_, "uZenith");
    skyHorizon_ = glGetUniformLocation(sky_, "uHorizon");
    edges_ = buildProgram(shaders::kEdgeVertex, shaders::kEdgeFragment);
    edgePicture_ = glGetUniformLocation(edges_, "uPicture");
    // One buffer for the instances of all meshes. drawInstances refills it before each draw.
    glGenBuffers(1, &instanceVbo_);
    // A core context refuses to draw without a vertex array bound, even for the sky and edge
    // passes, which read no attributes.
    glGenVertexArrays(1, &emptyVao_);

    // One sampler a texture filtering: bilinear without mipmaps, from the nearest mipmap, and
    // trilinear.
    glGenSamplers(3, samplers_);
    // In the order of TextureFiltering (Bilinear, Mipmapped, Trilinear), since the quality's
    // filtering value is used as the index into samplers_.
    const GLint minify[3] = {GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
    for (int i = 0; i < 3; ++i) {
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, minify[i]);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    // Nearest and without mipmaps: the simplest lookup, and all that a one-texel texture needs. A
    // bound sampler overrides the filtering set on the texture itself.
    glGenSamplers(1, &plainSampler_);
    glSamplerParameteri(plainSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(plainSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Has to follow the creation of instanceVbo_, because upload ties that buffer into each mesh's
    // vertex array.
    buildMeshes();
}

// Frees the GL objects made here, so it must run while the context is still current.
SceneRenderer::~SceneRenderer() {
    for (auto& [model, gpu] : models_)
        for (GLuint tex : gpu.images)
            if (tex != textures_.white()) glDeleteTextures(1, &tex);
    for (auto& [key, c] : chunks_) dropChunk(c);
    for (Mesh& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    glDeleteSamplers(3, samplers_);
    glDeleteSamplers(1, &plainSampler_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (targetFbo_) glDeleteFramebuffers(1, &targetFbo_);
    if (targetColor_) glDeleteTextures(1, &targetColor_);
    if (targetDepth_) glDeleteRenderbuffers(1, &targetDepth_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &emptyVao_);
    for (GLuint p : {lit_[0], lit_[1], shadow_, sky_, edges_}) glDeleteProgram(p);
}

// Copies a mesh to the GPU and returns its index in meshes_. Nothing is removed from that list, so
// the index stays good, but a reference into meshes_ does not survive another upload, as the
// vector may move. Empty input still takes an index, with a mesh that drawInstances skips.
int SceneRenderer::upload(const std::vector<platform::ModelVertex>& vertices,
                          const std::vector<uint32_t>& indices) {
    using platform::ModelVertex;
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(ModelVertex), vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(ModelVertex);
    auto offset = [](size_t o) { return reinterpret_cast<void*>(o); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(ModelVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(ModelVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(ModelVertex, uv)));
    glEnableVertexAttribArray(10);
    glVertexAttribIPointer(10, 4, GL_UNSIGNED_BYTE, stride, offset(offsetof(ModelVertex, joints)));
    glEnableVertexAttribArray(11);
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(ModelVertex, weights)));
    glGenBuffers(1, &m.ibo);
    // The index buffer binding is part of the vertex array's state, so it must be made while m.vao
    // is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), GL_STATIC_DRAW);
    m.indices = static_cast<GLsizei>(indices.size());
    m.vertices = static_cast<GLsizei>(vertices.size());
    // Per-instance attributes: the model matrix (four columns), colour, emissive and surface.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(3 + c);
        // The pointer remembers the buffer bound now, instanceVbo_, so refilling that buffer later
        // needs no new setup. The offsets 0, 16, 32 and 48 count on the model matrix being the
        // first thing in Instance.
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), offset(c * 4 * sizeof(float)));
        // A divisor of 1 moves the attribute on once per instance instead of once per vertex.
        glVertexAttribDivisor(3 + c, 1);
    }
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), offset(offsetof(Instance, color)));
    glVertexAttribDivisor(7, 1);
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), offset(offsetof(Instance, emissive)));
    glVertexAttribDivisor(8, 1);
    glEnableVertexAttribArray(9);
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), offset(offsetof(Instance, surface)));
    glVertexAttribDivisor(9, 1);
    glBindVertexArray(0);
    // The sphere round the vertices' bounds.
    Vector3 lo{0, 0, 0}, hi{0, 0, 0};
    // Starts from a real vertex, so a mesh modelled away from the origin does not get bounds that
    // reach back to it. An empty mesh keeps radius 0.
    if (!vertices.empty()) lo = hi = vertices.front().position;
    for (const ModelVertex& v : vertices) {
        lo = Vector3::min(lo, v.position);
        hi = Vector3::max(hi, v.position);
    }
    m.centre = (lo + hi) * 0.5f;
    // Half the diagonal of the bounding box: the unit box has a diagonal of about 1.732 and so a
    // radius of about 0.866.
    m.radius = (hi - lo).magnitude() * 0.5f;
    meshes_.push_back(m);
    return static_cast<int>(meshes_.size() - 1);
}

// Works because upload appends: the shapes must be listed in the order of their enum values and
// uploaded while meshes_ is still empty. None uploads an empty mesh just to hold its place.
void SceneRenderer::buildMeshes() {
    // The shapes take the ids of their RenderShape.
    const Builder none;
    for (RenderShape s : {RenderShape::None, RenderShape::Box, RenderShape::Sphere, RenderShape::Capsule,
                          RenderShape::Plane, RenderShape::Cylinder, RenderShape::Road}) {
        // Capsule gets a plain sphere to fill its slot. Collect replaces it with a mesh from
        // capsuleMesh unless the capsule has no width.
        const Builder b = s == RenderShape::Box                                   ? box()
                          : s == RenderShape::Sphere || s == RenderShape::Capsule ? sphere(0.0f)
                          : s == RenderShape::Plane || s == RenderShape::Road     ? plane()
                          : s == RenderShape::Cylinder                            ? cylinder()
                                                                                  : none;
        upload(b.v, b.i);
    }
}

int SceneRenderer::capsuleMesh(float heightPerWidth) {
    // Ratios in steps of 0.05 from 1 (a sphere) to 20; the mesh is made the first time one is seen.
    const int step = static_cast<int>(std::lround(std::clamp(heightPerWidth, 1.0f, 20.0f) * 20.0f));
    // Keyed by the whole step rather than the ratio, so nearly equal capsules share a mesh and
    // there can be at most 381 of them (steps 20 to 400).
    if (auto it = capsules_.find(step); it != capsules_.end()) return it->second;
    // The two caps together take up one diameter, so the rest of the height is the ratio less 1. A
    // ratio of 2.03 becomes step 41, read back as 2.05, and gives a stretch of 1.05.
    const Builder b = sphere(step / 20.0f - 1.0f);
    return capsules_[step] = upload(b.v, b.i);
}

// Picks the enabled camera with the greatest depth, starting from the main one, and returns null
// when there is no runtime or no camera.
platform::Camera* SceneRenderer::viewCamera() {
    platform::Runtime* rt = platform::Runtime::current();
    if (!rt) return nullptr;
    platform::Camera* main = platform::Camera::main();
    platform::Camera* best = main;
    auto isCamera = [](platform::Component* c) { return dynamic_cast<platform::Camera*>(c) != nullptr; };
    for (platform::Component* c : rt->findObjectsOfType(isCamera)) {
        auto* cam = static_cast<platform::Camera*>(c);
        if (!cam->isActiveAndEnabled() || cam == best) continue;
        // On equal depth the main camera keeps its place, and among the others the one created
        // first wins, so the choice does not depend on the order in which objects are found.
        if (!best || cam->depth > best->depth ||
            (cam->depth == best->depth && best != main && cam->creationId() < best->creationId()))
            best = cam;
    }
    return best;
}

// Cheap to call each frame, as an unchanged level returns at once. The level is remembered as
// given while forLevel clamps it, so going from 2 to 5 passes this test but yields the same shadow
// size and keeps the map.
void SceneRenderer::applyQuality(int level) {
    if (level == level_) return;
    level_ = level;
    quality_ = RenderQuality::forLevel(level);
    ensureShadowMap(quality_.shadowMapSize);
}

// Makes the depth texture and its framebuffer anew when the size changes. Size 0 leaves no map,
// and shadowSize_ at 0 is what the other methods test to see that shadows are off.
void SceneRenderer::ensureShadowMap(int size) {
    if (size == shadowSize_) return;
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    // Zeroed so that neither the next call nor the destructor deletes these names a second time.
    shadowFbo_ = shadowTex_ = 0;
    shadowSize_ = size;
    if (size <= 0) return;
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // Each lookup compares one texel (software rasterisers filter comparisons slowly); the lit
    // shader filters by taking several.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Outside the map a lookup reads the border, depth 1, the farthest there is; the less-or-equal
    // comparison then passes and ground beyond the map counts as lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const GLfloat far[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far);
    // Turns a lookup into a test: it gives 1 where the compared depth is at most the stored one,
    // and 0 where something nearer to the sun was drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    // The caller's framebuffer is put back at the end, because draw clears whatever is bound when
    // it finds no camera, and this may have run just before.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // With no colour attached, the draw and read buffers must both be none for the framebuffer to
    // count as complete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

// Makes the picture that the edge pass reads. A new size reallocates the storage under the same
// names. It leaves targetFbo_ bound when it did any work but not when it returned early, so the
// caller has to bind it itself.
void SceneRenderer::ensureTarget(int width, int height) {
    if (targetFbo_ && width == targetW_ && height == targetH_) return;
    if (!targetFbo_) {
        glGenFramebuffers(1, &targetFbo_);
        glGenTextures(1, &targetColor_);
        glGenRenderbuffers(1, &targetDepth_);
    }
    targetW_ = width, targetH_ = height;
    glBindTexture(GL_TEXTURE_2D, targetColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter expects mipmaps, which this texture lacks, so it would be
    // incomplete without this. Nearest is enough, since the picture is drawn back at its own size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindRenderbuffer(GL_RENDERBUFFER, targetDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, targetDepth_);
}

// Uploads a model the first time it is seen and finds it by address after that, so later changes
// to its meshes or images do not reach the GPU. The ids in gpu.meshes mirror the model: first the
// mesh, then its primitive.
const SceneRenderer::ModelGpu& SceneRenderer::modelGpu(const platform::Model& model) {
    if (auto it = models_.find(&model); it != models_.end()) return it->second;
    ModelGpu gpu;
    for (const platform::ModelMesh& mesh : model.meshes) {
        std::vector<int> ids;
        for (const platform::ModelPrimitive& p : mesh.primitives)
            ids.push_back(upload(p.vertices, p.indices));
        gpu.meshes.push_back(std::move(ids));
    }
    // glTF pictures are stored top row first and address their top row at v = 0, as GL samples a
    // picture given top row first: no flip.
    for (const platform::ModelImage& image : model.images)
        gpu.images.push_back(image.width > 0 && image.height > 0
                                 ? makeTexture(image.width, image.height, image.rgba.data(), true)
                                 : textures_.white());
    return models_[&model] = std::move(gpu);
}

// Poses a model and turns the primitives of its nodes into instances. Rigid ones go through place
// like the simple shapes; skinned ones go straight into skinned_ with their joint matrices, since
// their vertices move with the pose and cannot be merged.
void SceneRenderer::addModel(const platform::Renderer& r, const Frustum& view, const Frustum& light,
                             bool shadows) {
    const platform::Model& model = *r.model;
    const ModelGpu& gpu = modelGpu(model);
    const platform::GameObject& o = r.gameObject();
    const platform::Transform& t = o.transform();
    // The pose: the animator's on this object or the nearest above it, else the rest pose.
    const platform::Animator* animator = nullptr;
    for (const platform::Transform* a = &t; a && !animator; a = a->parent())
        animator = a->gameObject().getComponent<platform::Animator>();
    // The rest pose also serves when animatedPose reports that it has no pose for this model.
    if (!animator || !platform::animatedPose(*animator, model, pose_)) platform::restPose(model, pose_);
    platform::nodeMatrices(model, pose_, nodeMatrices_);
    if (const auto* links = o.getComponent<platform::BoneLinks>())
        platform::linkedPose(*links, model, t, nodeMatrices_);

    // Which nodes: the whole model, or one node and those below it drawn at the object.
    platform::ModelMatrix base = platform::trsMatrix(t.position(), t.rotation(), t.lossyScale());
    subtree_.clear();
    if (r.node.empty()) {
        for (size_t i = 0; i < model.nodes.size(); ++i) subtree_.push_back(static_cast<int>(i));
    } else {
        const int top = model.findNode(r.node);
        // A node name the model does not have draws nothing.
        if (top < 0) return;
        // Cancels the node's own place in the model, so it lands exactly at the object and those
        // below keep their distance to it. A node 3 m along x with a child at 5 m is drawn at 0 m,
        // the child at 2 m.
        base = platform::multiply(base, platform::affineInverse(nodeMatrices_[static_cast<size_t>(top)]));
        subtree_.push_back(top);
        // The list grows while it is walked, which reaches children of children too. It goes by
        // index because push_back may move the vector.
        for (size_t k = 0; k < subtree_.size(); ++k)
            for (int c : model.nodes[static_cast<size_t>(subtree_[k])].children) subtree_.push_back(c);
    }
    const platform::Color tint = r.color;
    for (int ni : subtree_) {
        const platform::ModelNode& node = model.nodes[static_cast<size_t>(ni)];
        if (node.mesh < 0) continue;
        const platform::ModelMesh& mesh = model.meshes[static_cast<size_t>(node.mesh)];
        for (size_t pi = 0; pi < mesh.primitives.size(); ++pi) {
            const platform::ModelPrimitive& prim = mesh.primitives[pi];
            const int id = gpu.meshes[static_cast<size_t>(node.mesh)][pi];
            // Takes both joint weights in the primitive and a skin on the node; with one of them
            // missing the primitive is drawn rigidly at its node.
            const bool skinned = prim.skinned && node.skin >= 0;
            // Zeroed, so the surface values not set below are equal from frame to frame when place
            // compares instances byte by byte.
            Instance in{};
            // In glTF a skinned mesh ignores the transform of its own node, as the joints already
            // place its vertices; so just the object's matrix is used.
            const platform::ModelMatrix world =
                skinned ? base : platform::multiply(base, nodeMatrices_[static_cast<size_t>(ni)]);
            std::memcpy(in.model, world.m, sizeof in.model);
            platform::ModelMaterial look;
            if (prim.material >= 0) look = model.materials[static_cast<size_t>(prim.material)];
            in.color[0] = look.baseColor.r * tint.r, in.color[1] = look.baseColor.g * tint.g;
            in.color[2] = look.baseColor.b * tint.b, in.color[3] = look.baseColor.a * tint.a;
            in.emissive[0] = look.emissive.r, in.emissive[1] = look.emissive.g,
            in.emissive[2] = look.emissive.b;
            // Metalness travels in the spare fourth value of the emissive attribute.
            in.emissive[3] = look.metallic;
            in.surface[0] = look.roughness;
            const GLuint tex =
                look.baseTexture >= 0 ? gpu.images[static_cast<size_t>(look.baseTexture)] : textures_.white();
            if (!skinned) {
                // The part number keeps the primitives of one renderer apart: node 2, primitive 3
                // gives 131. That holds for up to 64 primitives a mesh. Collect uses -1 for simple
                // shapes, which no node can produce.
                place(&r, ni * 64 + static_cast<int>(pi), id, tex, false, false, in, view, light, shadows);
                continue;
            }
            const Mesh& m = meshes_[static_cast<size_t>(id)];
            const Vector3 centre = transformPoint(in.model, m.centre);
            // A skinned mesh's bounds are of its bind pose: room for the limbs' swing.
            const float radius = m.radius * largestScale(in.model) * 1.5f;
            // The two tests are separate because a figure outside the view can still throw its
            // shadow into it.
            const bool seen = view.sees(centre, radius);
            const bool casts = shadows && light.sees(centre, radius);
            if (!seen) ++culled_;
            if (!seen && !casts) continue;
            {
                platform::jointMatrices(model, node.skin, nodeMatrices_, jointMatrices_);
                // The shader's joint array has room for kMaxJoints matrices, so no more than that
                // are stored and sent.
                const int count = std::min(static_cast<int>(jointMatrices_.size()), shaders::kMaxJoints);
                // Remembers where its joints start as a count of floats, not a pointer, because
                // skinJoints_ may move as it grows. After one figure with 20 joints the next
                // starts at 320.
                Skinned sk{id, tex, in, skinJoints_.size(), count, seen, casts};
                for (int j = 0; j < count; ++j)
                    skinJoints_.insert(skinJoints_.end(), jointMatrices_[static_cast<size_t>(j)].m,
                                       jointMatrices_[static_cast<size_t>(j)].m + 16);
                skinned_.push_back(sk);
            }
        }
    }
}

// Sends one rigid piece to the translucent list, to a merged chunk or to an instanced group. It
// expects one call per renderer and part in a frame: a second would find this frame's stamp
// instead of the last one's and take the piece for changed.
void SceneRenderer::place(const void* renderer, int part, int mesh, GLuint tex, bool road, bool flat,
                          const Instance& in, const Frustum& view, const Frustum& light, bool shadows) {
    // Translucent pieces need sorting by distance, so they are not merged or grouped, and they
    // cast no shadow. A piece that has just turned translucent gets no stamp here, so settle takes
    // it out of its chunk in the same frame.
    if (in.color[3] < 0.999f) {
        const Mesh& shape = meshes_[static_cast<size_t>(mesh)];
        if (view.sees(transformPoint(in.model, shape.centre), shape.radius * largestScale(in.model)))
            translucent_.push_back({mesh, tex, road, in, 0.0f});
        else
            ++culled_;
        return;
    }
    Still& still = stills_[{renderer, part}];
    // Unchanged means submitted in the frame before with the same mesh, texture and road flag and
    // an instance equal to the last bit; the slightest movement or change of colour counts as new.
    const bool same = still.stamp == frame_ - 1 && still.mesh == mesh && still.tex == tex &&
                      still.road == road && std::memcmp(&still.in, &in, sizeof in) == 0;
    if (!same) {
        // Leaves the old chunk before the record is overwritten. The piece goes into a group below
        // and settle rebuilds the chunk without it, so this frame draws it once.
        if (still.merged) unmerge({renderer, part}, still);
        still.in = in, still.mesh = mesh, still.tex = tex, still.road = road, still.flat = flat;
        // The count starts over at each change. A piece last changed in frame 100 reaches 30 in
        // frame 130 and is merged then.
        still.stillFrames = 0;
    } else if (!still.merged && ++still.stillFrames >= kSettleFrames) {
        // Still long enough: into the merged geometry of its patch of ground.
        const Vector3 at{in.model[12], in.model[13], in.model[14]};
        // Floor rather than a plain cast, so patches are equally wide on both sides of zero: x = 5
        // falls in patch 0 and x = -5 in patch -1, where a cast would put both in 0. Mesh, texture
        // and road are part of the key because a chunk is drawn in one call with one of each.
        still.chunk = {static_cast<int>(std::floor(at.x / kChunkMetres)),
                       static_cast<int>(std::floor(at.z / kChunkMetres)), mesh, tex, road};
        Chunk& c = chunks_[still.chunk];
        c.members.push_back({renderer, part});
        // One flag fits the whole chunk: its members share a mesh, and just the Plane and Road
        // meshes are submitted as flat.
        c.flat = flat;
        c.dirty = true;
        still.merged = true;
    }
    still.stamp = frame_;
    // From here its chunk draws it. That includes the frame in which it was merged, as settle
    // builds the chunk after the last piece was placed.
    if (still.merged) return;
    const Mesh& shape = meshes_[static_cast<size_t>(mesh)];
    const Vector3 centre = transformPoint(in.model, shape.centre);
    const float radius = shape.radius * largestScale(in.model);
    const bool seen = view.sees(centre, radius);
    const bool casts = shadows && !flat && light.sees(centre, radius);
    // Counts what the camera does not see, even when the piece is still drawn into the shadow map.
    if (!seen) ++culled_;
    if (!seen && !casts) return;
    Group& g = groups_[{mesh, tex, road}];
    if (seen) g.seen.push_back(in);
    if (casts) g.casters.push_back(in);
}

// Only strikes the piece off the list and marks the chunk. The GPU copy keeps it until settle
// rebuilds or drops the chunk, so settle must run before anything is drawn.
void SceneRenderer::unmerge(const StillKey& key, Still& still) {
    if (auto it = chunks_.find(still.chunk); it != chunks_.end()) {
        auto& m = it->second.members;
        m.erase(std::remove(m.begin(), m.end(), key), m.end());
        it->second.dirty = true;
    }
    still.merged = false;
}

// Brings the chunks up to date with the pieces placed this frame and decides which are drawn. It
// must run after the last call of place, since a piece without this frame's stamp is taken as
// gone.
void SceneRenderer::settle(const Frustum& view, const Frustum& light, bool shadows) {
    // Pieces not drawn this frame (hidden, gone) leave.
    for (auto it = stills_.begin(); it != stills_.end();) {
        if (it->second.stamp == frame_) {
            ++it;
            continue;
        }
        // Unmerge looks up the chunk through this record, so it has to come before the erase.
        if (it->second.merged) unmerge(it->first, it->second);
        it = stills_.erase(it);
    }
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        Chunk& c = it->second;
        // However many members changed, the chunk is rebuilt once a frame. It comes before the
        // culling below, which needs the new centre and radius.
        if (c.dirty) rebuild(c);
        if (c.members.empty()) {
            dropChunk(c);
            it = chunks_.erase(it);
            continue;
        }
        c.seen = view.sees(c.centre, c.radius);
        c.casts = shadows && !c.flat && light.sees(c.centre, c.radius);
        if (!c.seen) culled_ += static_cast<int>(c.members.size());
        ++it;
    }
}

// Frees the chunk's GL objects and zeroes the names, so calling it again does nothing. A chunk
// that was not built yet has none to free.
void SceneRenderer::dropChunk(Chunk& c) {
    if (!c.vao) return;
    glDeleteVertexArrays(1, &c.vao);
    GLuint buffers[3] = {c.vbo, c.look, c.ibo};
    glDeleteBuffers(3, buffers);
    c.vao = c.vbo = c.look = c.ibo = 0;
}

// Bakes the members into one mesh in world space, giving each vertex the colour, emissive and
// surface of its piece, so the chunk takes one draw call. An empty chunk returns early and is
// removed by settle.
void SceneRenderer::rebuild(Chunk& c) {
    c.dirty = false;
    if (c.members.empty()) return;
    // The mesh is part of the chunk's key, so the first member's stands for them all.
    const Mesh& mesh = meshes_[static_cast<size_t>(c.members.empty() ? 0 : stills_[c.members.front()].mesh)];
    // The mesh's own vertices, read back once per rebuild.
    std::vector<platform::ModelVertex> source(static_cast<size_t>(mesh.vertices));
    std::vector<uint32_t> sourceIndices(static_cast<size_t>(mesh.indices));
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, source.size() * sizeof(platform::ModelVertex), source.data());
    // Bound as a copy source because binding it as the index buffer would alter whichever vertex
    // array is bound at the moment.
    glBindBuffer(GL_COPY_READ_BUFFER, mesh.ibo);
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, sourceIndices.size() * sizeof(uint32_t), sourceIndices.data());
    std::vector<platform::ModelVertex> vertices;
    std::vector<float> looks;
    std::vector<uint32_t> indices;
    vertices.reserve(source.size() * c.members.size());
    // Twelve floats a vertex: four each for colour, emissive and surface.
    looks.reserve(source.size() * c.members.size() * 12);
    indices.reserve(sourceIndices.size() * c.members.size());
    // Starts inside out, so the first vertex sets both ends of the bounds.
    Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const StillKey& key : c.members) {
        const Still& still = stills_[key];
        const float* m = still.in.model;
        // Shifts each copy's indices past the vertices already there: the second box of 24
        // vertices starts at 24, so its index 3 becomes 27.
        const uint32_t first = static_cast<uint32_t>(vertices.size());
        for (const platform::ModelVertex& v : source) {
            platform::ModelVertex w = v;
            w.position = transformPoint(m, v.position);
            // A normal is a direction, so the translation is left out, and its length is set back
            // to 1 after the matrix has scaled it.
            w.normal = Vector3{m[0] * v.normal.x + m[4] * v.normal.y + m[8] * v.normal.z,
                               m[1] * v.normal.x + m[5] * v.normal.y + m[9] * v.normal.z,
                               m[2] * v.normal.x + m[6] * v.normal.y + m[10] * v.normal.z}
                           .normalized();
            lo = Vector3::min(lo, w.position);
            hi = Vector3::max(hi, w.position);
            vertices.push_back(w);
            looks.insert(looks.end(), still.in.color, still.in.color + 4);
            looks.insert(looks.end(), still.in.emissive, still.in.emissive + 4);
            looks.insert(looks.end(), still.in.surface, still.in.surface + 4);
        }
        for (uint32_t i : sourceIndices) indices.push_back(first + i);
    }
    c.centre = (lo + hi) * 0.5f;
    c.radius = (hi - lo).magnitude() * 0.5f;
    // The names are made once and kept; a later rebuild replaces the contents through
    // glBufferData.
    if (!c.vao) {
        glGenVertexArrays(1, &c.vao);
        GLuint buffers[3];
        glGenBuffers(3, buffers);
        c.vbo = buffers[0], c.look = buffers[1], c.ibo = buffers[2];
    }
    using platform::ModelVertex;
    auto offset = [](size_t o) { return reinterpret_cast<void*>(o); };
    glBindVertexArray(c.vao);
    glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(ModelVertex), vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(ModelVertex);
    // Joints and weights (10 and 11) stay disabled: skinned pieces are not merged, and chunks are
    // drawn while uSkinned is 0.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(ModelVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(ModelVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(ModelVertex, uv)));
    // The colour, emissive and surface of each vertex's piece; the model matrix stays the
    // identity (a constant attribute, see drawChunks).
    glBindBuffer(GL_ARRAY_BUFFER, c.look);
    glBufferData(GL_ARRAY_BUFFER, looks.size() * sizeof(float), looks.data(), GL_STATIC_DRAW);
    // Attributes 7 to 9 at byte offsets 0, 16 and 32 of a 48-byte stride. They have no divisor
    // here, so they advance per vertex, unlike those set up by upload.
    for (int a = 0; a < 3; ++a) {
        glEnableVertexAttribArray(7 + a);
        glVertexAttribPointer(7 + a, 4, GL_FLOAT, GL_FALSE, 12 * sizeof(float),
                              offset(a * 4 * sizeof(float)));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), GL_STATIC_DRAW);
    c.indices = static_cast<GLsizei>(indices.size());
    glBindVertexArray(0);
}

// Draws the chunks of one pass: those that cast into the shadow map, or those the camera sees. The
// program must be in use with uSkinned at 0, and u may be null when lit is false. The constant
// matrix columns belong to the context and not to a vertex array, so setting them once serves all
// chunks.
void SceneRenderer::drawChunks(bool casters, bool lit, const LitUniforms* u) {
    // Merged vertices are already in world space.
    glVertexAttrib4f(3, 1, 0, 0, 0);
    glVertexAttrib4f(4, 0, 1, 0, 0);
    glVertexAttrib4f(5, 0, 0, 1, 0);
    glVertexAttrib4f(6, 0, 0, 0, 1);
    for (auto& [key, c] : chunks_) {
        if (!c.vao || !(casters ? c.casts : c.seen)) continue;
        if (lit) {
            glBindTexture(GL_TEXTURE_2D, key.tex);
            glBindSampler(0, key.tex == textures_.white() ? plainSampler_
                                                          : samplers_[static_cast<int>(quality_.filtering)]);
            glUniform1i(u->road, key.road ? 1 : 0);
            pieces_ += static_cast<int>(c.members.size());
        }
        glBindVertexArray(c.vao);
        glDrawElements(GL_TRIANGLES, c.indices, GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
    }
}

// Sorts the world's visible renderers into the lists the passes draw from. Needs the quality
// applied and, when shadows are on, lightViewProj_ set for this frame.
void SceneRenderer::collect(engine::World& world, const platform::Camera& camera) {
    // Empties the lists but keeps the groups, so their memory is used again in the next frame.
    for (auto& [key, g] : groups_) {
        g.seen.clear();
        g.casters.clear();
    }
    skinned_.clear();
    skinJoints_.clear();
    translucent_.clear();
    // Must move on before the first piece is placed, as place and settle tell this frame's pieces
    // by the stamp.
    ++frame_;
    // The view is cut off at the draw distance, so pieces beyond it fail the test and are not
    // submitted.
    const Frustum view(viewProjection(camera, quality_.drawDistance));
    // With shadows off this matrix may be left from an earlier frame; the shadows flag then stops
    // the light tests before they use it.
    const Frustum light(lightViewProj_);
    const bool shadows = shadowSize_ > 0;
    static const platform::TypeInfo* rendererType =
        platform::Registry::instance().find(typeid(platform::Renderer));
    for (platform::GameObject* o : world.objects()) {
        if (!o->activeInHierarchy()) continue;
        for (platform::Component* comp : o->components()) {
            // Comparing type records avoids a dynamic_cast for each component of the world; the
            // cast is the fallback when the registry does not know Renderer.
            if (rendererType ? &comp->type() != rendererType : !dynamic_cast<platform::Renderer*>(comp))
                continue;
            auto* r = static_cast<platform::Renderer*>(comp);
            if (!r->isVisible()) continue;
            if (r->model) {
                addModel(*r, view, light, shadows);
                continue;
            }
            const platform::Material* m = r->material();
            const GLuint tex =
                m && m->mainTexture ? textures_.get(m->mainTexture->name()) : textures_.white();
            platform::Color c = r->color;
            // The renderer's colour tints the material's, alpha included, so either of them can
            // make the piece translucent.
            if (m) c = {c.r * m->color.r, c.g * m->color.g, c.b * m->color.b, c.a * m->color.a};
            const platform::Transform& t = o->transform();
            const Vector3 s = t.lossyScale();
            Vector3 scale{s.x * r->size.x, s.y * r->size.y, s.z * r->size.z};
            // Shape values double as mesh ids, as arranged by buildMeshes.
            int mesh = static_cast<int>(r->shape);
            if (r->shape == RenderShape::Capsule) {
                // Round caps: a mesh of the capsule's own height-to-width ratio, scaled by its width.
                const float width = std::max(std::abs(scale.x), std::abs(scale.z));
                // Guards the division. A capsule without width keeps the placeholder sphere.
                if (width > 0) {
                    mesh = capsuleMesh(std::abs(scale.y) / width);
                    // The mesh is already as tall as its ratio, so y takes the width as well. A
                    // capsule 0.5 wide and 1.8 tall has ratio 3.6, and 3.6 times 0.5 gives back
                    // 1.8. The sign is kept, so a mirrored piece stays mirrored.
                    scale.y = scale.y < 0 ? -width : width;
                }
            }
            Instance in{};
            const Mat4 model = trs(t.position(), t.rotation(), scale);
            std::memcpy(in.model, model.m, sizeof in.model);
            in.color[0] = c.r, in.color[1] = c.g, in.color[2] = c.b, in.color[3] = c.a;
            in.emissive[0] = in.emissive[1] = in.emissive[2] = in.emissive[3] = 0.0f;
            in.surface[0] = kShapeRoughness, in.surface[1] = in.surface[2] = in.surface[3] = 0.0f;
            // Flat pieces lie on the ground: they take shadows but cast none.
            const bool flat = r->shape == RenderShape::Plane || r->shape == RenderShape::Road;
            place(r, -1, mesh, tex, r->shape == RenderShape::Road, flat, in, view, light, shadows);
        }
    }
    // Comes after the last piece, when it is known which ones were not submitted this frame.
    settle(view, light, shadows);
    // Nearest first within each batch, so the depth test throws away what lies behind before it
    // is shaded (software rasterisers gain the most).
    const Vector3 eye = camera.transform().position();
    const Vector3 ahead = camera.transform().forward();
    for (auto& [key, g] : groups_) {
        if (g.seen.size() < 2) continue;
        // Distance along the view direction to the piece's origin, not to its nearest point;
        // enough here, since the order affects speed and not the picture.
        auto depth = [&](const Instance& in) {
            return (in.model[12] - eye.x) * ahead.x + (in.model[13] - eye.y) * ahead.y +
                   (in.model[14] - eye.z) * ahead.z;
        };
        std::sort(g.seen.begin(), g.seen.end(),
                  [&](const Instance& a, const Instance& b) { return depth(a) < depth(b); });
    }
}

// Draws one mesh once per instance in a single call. Meshes without indices, such as the one for
// RenderShape::None, end at the first line.
void SceneRenderer::drawInstances(const Mesh& mesh, const std::vector<Instance>& instances) {
    if (instances.empty() || !mesh.vao || !mesh.indices) return;
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Replacing the whole store lets the driver keep the old data for draws still under way
    // instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, instances.size() * sizeof(Instance), instances.data(), GL_STREAM_DRAW);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indices, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(instances.size()));
    ++drawCalls_;
}

// Fills the shadow map with the depth of the casters as seen from the sun. It leaves its own
// framebuffer and viewport set, and litPass sets both again.
void SceneRenderer::shadowPass() {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glEnable(GL_DEPTH_TEST);
    // A clear obeys the depth mask, so with writes off the old depths would stay.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both faces (open meshes cast too), pushed back a little against self-shadowing.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadow_);
    glUniformMatrix4fv(sViewProj_, 1, GL_FALSE, lightViewProj_.m);
    // Groups and chunks are drawn with skinning off, then the skinned figures with it on; the flag
    // has to match the kind of mesh.
    glUniform1i(sSkinned_, 0);
    for (auto& [key, g] : groups_) drawInstances(meshes_[static_cast<size_t>(key.mesh)], g.casters);
    drawChunks(true, false, nullptr);
    glUniform1i(sSkinned_, 1);
    for (const Skinned& s : skinned_) {
        if (!s.casts) continue;
        // The matrices are already stored by columns, so GL need not transpose them.
        glUniformMatrix4fv(sJoints_, s.jointCount, GL_FALSE, &skinJoints_[s.joints]);
        // The joints are uniforms that differ from figure to figure, so each skinned piece takes a
        // draw call of its own.
        drawInstances(meshes_[static_cast<size_t>(s.mesh)], {s.instance});
    }
    // Turned off again, or the lit pass would push its depths back too.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::drawSky(const platform::Camera& camera) {
    const platform::Transform& t = camera.transform();
    // Half the height of the view at distance 1: a 60 degree field of view gives about 0.577. With
    // right and up scaled by the half sizes, forward plus or minus each of them points at the
    // corners of the view.
    const float hh = std::tan(camera.fieldOfView * 0.5f * kPi / 180.0f);
    const float hw = hh * camera.aspect();
    const Vector3 f = t.forward(), r = t.right() * hw, up = t.up() * hh;
    const Vector3 zenith = rgb(camera.backgroundColor);
    // The same mix as the fog colour in litPass, so that distant pieces fade into the sky behind
    // them; change both together. A red of 0.2 overhead becomes 0.2 + 0.55 * 0.66, about 0.56, at
    // the horizon.
    const Vector3 horizon = Vector3::lerp(zenith, {0.86f, 0.9f, 0.95f}, 0.55f);
    glUseProgram(sky_);
    glUniform3f(skyForward_, f.x, f.y, f.z);
    glUniform3f(skyRight_, r.x, r.y, r.z);
    glUniform3f(skyUp_, up.x, up.y, up.z);
    glUniform3f(skyZenith_, zenith.x, zenith.y, zenith.z);
    glUniform3f(skyHorizon_, horizon.x, horizon.y, horizon.z);
    // Only where nothing was drawn: just before the far plane, it passes the depth test of a
    // cleared pixel alone.
    glDepthFunc(GL_LEQUAL);
    // The sky is tested against the depths of the scene but leaves them as they are.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    // Puts back the depth state the lit pass works with. Culling stays off, and drawTranslucent
    // turns it on again for itself.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// Blends the translucent pieces over the finished scene and sky, farthest first, because the
// result of blending depends on the order. Each piece is drawn alone to keep that order across
// different meshes.
void SceneRenderer::drawTranslucent(const platform::Camera& camera, const LitUniforms& u) {
    const Vector3 eye = camera.transform().position();
    const Vector3 ahead = camera.transform().forward();
    for (Translucent& t : translucent_)
        t.depth = (t.in.model[12] - eye.x) * ahead.x + (t.in.model[13] - eye.y) * ahead.y +
                  (t.in.model[14] - eye.z) * ahead.z;
    std::sort(translucent_.begin(), translucent_.end(),
              [](const Translucent& a, const Translucent& b) { return a.depth > b.depth; });
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that an opaque pixel stays opaque: a piece of alpha 0.5 over
    // 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);  // what lies behind a see-through piece still shows through the next one
    glEnable(GL_CULL_FACE);
    for (const Translucent& t : translucent_) {
        glBindTexture(GL_TEXTURE_2D, t.tex);
        glBindSampler(0, plainSampler_);
        glUniform1i(u.road, t.road ? 1 : 0);
        drawInstances(meshes_[static_cast<size_t>(t.mesh)], {t.in});
        ++pieces_;
    }
    glUniform1i(u.road, 0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Draws the picture in a fixed order: opaque pieces, then the sky where nothing covers it, then
// translucent pieces over both, and last the edge pass if the quality asks for it.
void SceneRenderer::litPass(const platform::Camera& camera, int width, int height, GLint target) {
    const bool smooth = quality_.smoothEdges;
    // The edge shader has to read the finished picture, so with smoothing on the scene goes into a
    // texture first and reaches the caller's target at the end.
    if (smooth) {
        ensureTarget(width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    }
    glViewport(0, 0, width, height);
    const platform::Color bg = camera.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Every mesh winds its outer faces clockwise as the camera sees them (left-handed space).
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    const Vector3 zenith = rgb(bg);
    const Vector3 horizon = Vector3::lerp(zenith, {0.86f, 0.9f, 0.95f}, 0.55f);
    const bool perspective = !camera.orthographic;
    // The fog ends at the nearer of the camera's far plane and the draw distance. With a far plane
    // of 1000 and a draw distance of 400 it starts at 160 and ends at 400, so pieces are hidden by
    // fog before they are dropped.
    const float far = std::min(camera.farClipPlane, quality_.drawDistance);
    const Vector3 eye = camera.transform().position();
    const Vector3 sun = sunDirection();
    const Mat4 vp = viewProjection(camera, quality_.drawDistance);
    // Chooses between the two programs built in the constructor: 0 is the plain one, 1 the full
    // one.
    const int shadows = shadowSize_ > 0 ? 1 : 0;
    const LitUniforms& u = litUniforms_[shadows];
    glUseProgram(lit_[shadows]);
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, vp.m);
    glUniformMatrix4fv(u.lightViewProj, 1, GL_FALSE, lightViewProj_.m);
    glUniform3f(u.sunDir, sun.x, sun.y, sun.z);
    glUniform3f(u.sunColor, 0.66f, 0.63f, 0.57f);
    // A neutral grey moved a quarter of the way towards the sky's colour, so the background tints
    // the ambient light slightly.
    const Vector3 skyLight = Vector3::lerp({0.46f, 0.46f, 0.46f}, zenith * 0.6f, 0.25f);
    glUniform3f(u.skyLight, skyLight.x, skyLight.y, skyLight.z);
    glUniform3f(u.groundLight, 0.3f, 0.29f, 0.27f);
    glUniform3f(u.eye, eye.x, eye.y, eye.z);
    const Vector3 ahead = camera.transform().forward();
    glUniform3f(u.eyeForward, ahead.x, ahead.y, ahead.z);
    glUniform3f(u.fogColor, horizon.x, horizon.y, horizon.z);
    // No fog for a flat (orthographic) view such as a map.
    if (perspective)
        glUniform2f(u.fog, far * 0.4f, far);
    else
        glUniform2f(u.fog, 1e9f, 2e9f);
    // Turns a spread in texels into texture coordinates: 0.8 texels on a map of 768 is about
    // 0.00104.
    glUniform1f(u.shadowSpread,
                shadowSize_ > 0 ? quality_.shadowSpread / static_cast<float>(shadowSize_) : 0.0f);
    // Lookups start two texels off the surface (wider than the filter's reach).
    glUniform1f(u.normalOffset, shadowSize_ > 0 ? 2.0f * quality_.shadowRange / shadowSize_ : 0.0f);
    glUniform1i(u.tex, 0);
    glUniform1i(u.shadow, 1);
    // The shadow map sits on unit 1. Unit 0 must be made active again afterwards, as the texture
    // binds below go to the active unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE0);
    const GLuint filtered = samplers_[static_cast<int>(quality_.filtering)];
    // Groups and chunks below rely on this being 0; it goes to 1 just for the skinned figures.
    glUniform1i(u.skinned, 0);
    for (auto& [key, g] : groups_) {
        if (g.seen.empty()) continue;
        glBindTexture(GL_TEXTURE_2D, key.texture);
        // A plain colour (the one-texel white texture) looks the same through any filter.
        glBindSampler(0, key.texture == textures_.white() ? plainSampler_ : filtered);
        glUniform1i(u.road, key.road ? 1 : 0);
        drawInstances(meshes_[static_cast<size_t>(key.mesh)], g.seen);
        pieces_ += static_cast<int>(g.seen.size());
    }
    drawChunks(false, true, &u);
    // Back to 0, since the last chunk may have been road and the skinned figures do not set it.
    glUniform1i(u.road, 0);
    glUniform1i(u.skinned, 1);
    for (const Skinned& s : skinned_) {
        if (!s.seen) continue;
        glBindTexture(GL_TEXTURE_2D, s.texture);
        glBindSampler(0, s.texture == textures_.white() ? plainSampler_ : filtered);
        glUniformMatrix4fv(u.joints, s.jointCount, GL_FALSE, &skinJoints_[s.joints]);
        drawInstances(meshes_[static_cast<size_t>(s.mesh)], {s.instance});
        ++pieces_;
    }
    glUniform1i(u.skinned, 0);
    glBindSampler(0, 0);
    if (perspective) drawSky(camera);
    if (!translucent_.empty()) {
        // The sky switched programs. Uniform values stay with their program, so the camera, light
        // and fog set above still hold.
        glUseProgram(lit_[shadows]);
        glUniform1i(u.skinned, 0);
        drawTranslucent(camera, u);
    }

    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    if (!smooth) return;
    // Just the smoothed colours reach the caller's target; with smoothing on, its depth buffer is
    // left untouched.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, width, height);
    glUseProgram(edges_);
    glUniform1i(edgePicture_, 0);
    glBindTexture(GL_TEXTURE_2D, targetColor_);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
}

// Draws one frame into the framebuffer bound on entry and leaves that one bound at the end. The
// three counters start from zero, so they describe this frame alone.
void SceneRenderer::draw(engine::World& world, int width, int height) {
    drawCalls_ = 0;
    pieces_ = 0;
    culled_ = 0;
    // Read first, because the shadow and off-screen passes bind framebuffers of their own.
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    const engine::HeadlessRender* render = engine::headlessRender(world);
    // A world without a render service is drawn at the default quality.
    applyQuality(render ? render->qualityLevel() : platform::QualitySettings::kDefaultLevel);
    platform::Camera* camera = viewCamera();
    // Without a camera the target is cleared to black, and the record of unchanged pieces stays as
    // it was.
    if (!camera) {
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    if (shadowSize_ > 0) {
        // The shadow map covers the ground round a point ahead of the camera, where the player
        // and the street in view are.
        const platform::Transform& t = camera->transform();
        // With a range of 70 the centre lies 24.5 m ahead and the map reaches 35 m each way: for a
        // level view, from about 10.5 m behind the camera to 59.5 m in front.
        const Vector3 centre = t.position() + t.forward() * (quality_.shadowRange * 0.35f);
        lightViewProj_ = orthoAlong(sunDirection() * -1.0f, centre, quality_.shadowRange * 0.5f, kShadowDepth,
                                    shadowSize_);
    }
    collect(world, *camera);
    if (shadowSize_ > 0) shadowPass();
    litPass(*camera, width, height, target);
    // Unbound so that later buffer calls elsewhere cannot change the setup of a mesh or chunk.
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

}  // namespace desktop
