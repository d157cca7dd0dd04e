#pragma once
// SceneRenderer: draws every visible Renderer of the running scene through the view camera.
//
// - Bodies: the stand-in shapes (box, sphere, capsule, plane, cylinder, road piece) fill a unit
//   box, scaled by the renderer's size (its full extents) and its object's scale (a capsule keeps
//   round caps). Pieces with the same mesh and texture are drawn in one instanced call, nearest
//   first, and only those whose bounding sphere lies in the view (and within the draw distance).
// - Light: one sun (a directional light from above and the side) with a shadow map fitted round
//   the ground ahead of the camera and filtered edges, light from the sky and the ground, simple
//   physically based shading (base colour and texture, metallic, roughness, emissive), fog
//   thickening towards the draw distance into the sky's horizon colour, and the sky itself: the
//   camera's background colour overhead, paler towards the horizon.
// - Quality: the world's graphics quality level picks the shadow map's size and filtering, the
//   draw distance, edge smoothing and texture filtering (RenderQuality).
// - Models: a renderer naming a model draws its meshes with their materials (base colour and
//   picture, metallic, roughness, emissive: head and brake lights glow), in the pose of the
//   object's animator (or its nearest ancestor's) and its bone links (a ragdoll's parts); skinned
//   meshes are skinned on the GPU from the pose's joint matrices, the others batched like the
//   shapes. A renderer naming a node draws that node and its children at its object.
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "desktop/Gl.h"
#include "desktop/RenderQuality.h"
#include "platform/anim/Pose.h"
#include "platform/math/Vector3.h"
#include "platform/render/Model.h"

namespace engine {
class World;
}
namespace platform {
class Camera;
class Renderer;
}  // namespace platform

namespace desktop {

class Frustum;
class Textures;

class SceneRenderer {
  public:
    explicit SceneRenderer(Textures& textures);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws the scene into the bound target of `width` x `height` pixels (the sky where nothing
    // is). Without a switched-on camera it is cleared to black.
    void draw(engine::World& world, int width, int height);
    // The camera the player sees: every camera covers the whole screen and one of a higher depth
    // draws over the lower ones, so the switched-on camera of the highest depth; among equals the
    // main camera, then the first made (a chase camera whose game switched the main one off).
    static platform::Camera* viewCamera();

    // What the last frame did: draw calls (shadow pass included), pieces drawn in the view, pieces
    // left out by the view and draw distance, the quality it was drawn at.
    int drawCalls() const { return drawCalls_; }
    int piecesDrawn() const { return pieces_; }
    int piecesCulled() const { return culled_; }
    const RenderQuality& quality() const { return quality_; }
    // The sun's direction (towards it).
    static platform::Vector3 sunDirection();

  private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indices = 0, vertices = 0;
        platform::Vector3 centre;  // of its bounds, in its own space
        float radius = 0.0f;       // of the sphere round its bounds
    };
    struct Instance {
        float model[16];
        float color[4];
        float emissive[4];  // rgb, metallic
        float surface[4];   // roughness
    };
    struct Group {
        std::vector<Instance> seen;     // in the view
        std::vector<Instance> casters;  // in the shadow map's box
    };
    struct GroupKey {
        int mesh;
        GLuint texture;
        bool road;
        bool operator<(const GroupKey& o) const {
            return mesh != o.mesh         ? mesh < o.mesh
                   : texture != o.texture ? texture < o.texture
                                          : road < o.road;
        }
    };
    struct Skinned {
        int mesh;
        GLuint texture;
        Instance instance;
        size_t joints;  // first of its joint matrices in skinJoints_
        int jointCount;
        bool seen, casts;
    };

    // The GL meshes and textures of a model, made the first time it is drawn.
    struct ModelGpu {
        std::vector<std::vector<int>> meshes;  // by mesh, then primitive: the mesh id
        std::vector<GLuint> images;
    };
    const ModelGpu& modelGpu(const platform::Model& model);
    // A renderer naming a model: its nodes' primitives, posed by the object's animator (its own
    // or its nearest ancestor's) and its bone links, skinned ones with their joint matrices.
    void addModel(const platform::Renderer& renderer, const Frustum& view, const Frustum& light,
                  bool shadows);
    // Static geometry merged: a piece (a renderer, or one primitive of a model's) that has not
    // changed for a while is drawn from the merged, world-space geometry of its patch of ground,
    // one call per patch, mesh and texture; a change takes it out again.
    struct StillKey {
        const void* renderer;
        int part;
        bool operator==(const StillKey& o) const { return renderer == o.renderer && part == o.part; }
    };
    struct StillHash {
        size_t operator()(const StillKey& k) const {
            return std::hash<const void*>()(k.renderer) ^
                   (static_cast<size_t>(k.part) * 0x9e3779b97f4a7c15ull);
        }
    };
    struct ChunkKey {
        int cx, cz, mesh;
        GLuint tex;
        bool road;
        bool operator<(const ChunkKey& o) const {
            return std::tie(cx, cz, mesh, tex, road) < std::tie(o.cx, o.cz, o.mesh, o.tex, o.road);
        }
    };
    struct Still {
        Instance in{};
        int mesh = -1;
        GLuint tex = 0;
        bool road = false, flat = false, merged = false;
        int stillFrames = 0;
        uint64_t stamp = 0;  // the last frame it was drawn
        ChunkKey chunk{};
    };
    struct Chunk {
        GLuint vao = 0, vbo = 0, look = 0, ibo = 0;
        GLsizei indices = 0;
        platform::Vector3 centre;
        float radius = 0.0f;
        bool flat = false, dirty = true, seen = false, casts = false;
        std::vector<StillKey> members;
    };
    void place(const void* renderer, int part, int mesh, GLuint tex, bool road, bool flat, const Instance& in,
               const Frustum& view, const Frustum& light, bool shadows);
    void unmerge(const StillKey& key, Still& still);
    void settle(const Frustum& view, const Frustum& light, bool shadows);
    void rebuild(Chunk& chunk);
    void dropChunk(Chunk& chunk);
    struct LitUniforms;
    void drawChunks(bool casters, bool lit, const LitUniforms* u);
    void buildMeshes();
    // The mesh id of a capsule of this height-to-width ratio (made on first use).
    int capsuleMesh(float heightPerWidth);
    int upload(const std::vector<platform::ModelVertex>& vertices, const std::vector<uint32_t>& indices);
    void applyQuality(int level);
    void ensureShadowMap(int size);
    void ensureTarget(int width, int height);
    void collect(engine::World& world, const platform::Camera& camera);
    void shadowPass();
    void litPass(const platform::Camera& camera, int width, int height, GLint target);
    void drawSky(const platform::Camera& camera);
    void drawInstances(const Mesh& mesh, const std::vector<Instance>& instances);

    Textures& textures_;
    GLuint lit_[2] = {0, 0}, shadow_ = 0, sky_ = 0;
    GLuint edges_ = 0;
    GLint edgePicture_ = -1;
    GLuint instanceVbo_ = 0, emptyVao_ = 0;
    struct LitUniforms {
        GLint viewProj, lightViewProj, skinned, joints, sunDir, sunColor, skyLight, groundLight, eye,
            fogColor, fog, shadowSpread, shadow, road, tex, normalOffset, eyeForward;
    } litUniforms_[2]{};
    GLint sViewProj_ = -1, sSkinned_ = -1, sJoints_ = -1;
    GLint skyForward_ = -1, skyRight_ = -1, skyUp_ = -1, skyZenith_ = -1, skyHorizon_ = -1;
    std::vector<Mesh> meshes_;     // by id: the shapes first (by RenderShape), then capsules
    std::map<int, int> capsules_;  // capsule ratio step -> mesh id
    std::map<GroupKey, Group> groups_;
    std::vector<Skinned> skinned_;
    // See-through pieces (colour alpha below 1, such as the racing game's ghost car): never merged,
    // casting no shadow, drawn after everything opaque, farthest first, blended over it.
    struct Translucent {
        int mesh;
        GLuint tex;
        bool road;
        Instance in;
        float depth;
    };
    std::vector<Translucent> translucent_;
    void drawTranslucent(const platform::Camera& camera, const LitUniforms& u);
    std::map<const platform::Model*, ModelGpu> models_;
    std::vector<platform::NodePose> pose_;
    std::vector<platform::ModelMatrix> nodeMatrices_, jointMatrices_;
    std::vector<int> subtree_;
    std::unordered_map<StillKey, Still, StillHash> stills_;
    std::map<ChunkKey, Chunk> chunks_;
    uint64_t frame_ = 0;
    std::vector<float> skinJoints_;
    // Samplers of the scene's textures, one per filtering.
    GLuint samplers_[3] = {0, 0, 0};
    GLuint plainSampler_ = 0;
    int level_ = -1;
    RenderQuality quality_;
    // The sun's shadow map.
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    Mat4 lightViewProj_;
    // The picture before its edges are smoothed.
    GLuint targetFbo_ = 0, targetColor_ = 0, targetDepth_ = 0;
    int targetW_ = 0, targetH_ = 0;
    int drawCalls_ = 0;
    int pieces_ = 0;
    int culled_ = 0;
};

}  // namespace desktop
