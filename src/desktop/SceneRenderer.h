#pragma once
// SceneRenderer: draws every visible Renderer of the running scene through the view camera. The
// stand-in bodies (box, sphere, capsule, plane, cylinder, road piece) fill a unit box, scaled by
// the renderer's size (its full extents) and its object's scale (a capsule keeps round caps); pieces with the
// same mesh and main texture are drawn in one instanced call, so a city block of thousands of pieces costs a
// handful of draw calls. Shading: one directional light from above and the side, plus ambient.
#include <epoxy/gl.h>

#include <map>
#include <utility>
#include <vector>

#include "desktop/Gl.h"

namespace engine {
class World;
}
namespace platform {
class Camera;
}

namespace desktop {

class Textures;

class SceneRenderer {
  public:
    explicit SceneRenderer(Textures& textures);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears to the view camera's background and draws the scene into the bound target of
    // `width` x `height` pixels. Without a switched-on camera only the clear happens.
    void draw(engine::World& world, int width, int height);
    // The camera the player sees: every camera covers the whole screen and one of a higher depth
    // draws over the lower ones, so the switched-on camera of the highest depth; among equals the
    // main camera, then the first made (a chase camera whose game switched the main one off).
    static platform::Camera* viewCamera();
    int drawCalls() const { return drawCalls_; }
    int piecesDrawn() const { return pieces_; }

  private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indices = 0;
    };
    struct Instance {
        float model[16];
        float color[4];
    };
    void buildMeshes();
    // The mesh id of a capsule of this height-to-width ratio (made on first use).
    int capsuleMesh(float heightPerWidth);
    Mesh upload(const std::vector<float>& vertices, const std::vector<unsigned>& indices);

    Textures& textures_;
    GLuint program_ = 0;
    GLuint instanceVbo_ = 0;
    GLint uViewProj_ = -1, uLight_ = -1, uRoad_ = -1, uTex_ = -1;
    std::vector<Mesh> meshes_;  // by RenderShape
    struct Capsule {
        Mesh mesh;
    };
    std::map<int, Capsule> capsules_;  // by capsuleMesh id
    std::map<std::pair<int, GLuint>, std::vector<Instance>> groups_;
    int drawCalls_ = 0;
    int pieces_ = 0;
};

}  // namespace desktop
