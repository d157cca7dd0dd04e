#include "desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

#include "desktop/Textures.h"
#include "engine/World.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/Model.h"
#include "platform/render/Renderer.h"

namespace desktop {

using platform::RenderShape;

namespace {

// The box around the meshes a model renderer draws (its node and that node's children, the node's
// own place left out, or the whole model), in the object's space, and their materials' average
// colour. Until models are drawn mesh by mesh, a model renderer draws this box.
struct ModelBox {
    platform::Vector3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    platform::Color colour{0, 0, 0, 0};
    float area = 0;
};
void addNodeBox(const platform::Model& m, int node, platform::Vector3 offset, platform::Quaternion turn,
                bool own, ModelBox& box) {
    const platform::ModelNode& n = m.nodes[node];
    if (own) {
        offset = offset + turn * n.translation;
        turn = turn * n.rotation;
    }
    if (n.mesh >= 0) {
        const platform::ModelMesh& mesh = m.meshes[n.mesh];
        for (int k = 0; k < 8; ++k) {
            const platform::Vector3 c{k & 1 ? mesh.boundsMax.x : mesh.boundsMin.x,
                                      k & 2 ? mesh.boundsMax.y : mesh.boundsMin.y,
                                      k & 4 ? mesh.boundsMax.z : mesh.boundsMin.z};
            const platform::Vector3 p = offset + turn * c;
            box.lo = {std::min(box.lo.x, p.x), std::min(box.lo.y, p.y), std::min(box.lo.z, p.z)};
            box.hi = {std::max(box.hi.x, p.x), std::max(box.hi.y, p.y), std::max(box.hi.z, p.z)};
        }
        for (const platform::ModelPrimitive& prim : mesh.primitives) {
            if (prim.material < 0) continue;
            // Each material counts by the area it covers.
            float area = 0;
            for (size_t i = 0; i + 2 < prim.indices.size(); i += 3) {
                const platform::Vector3 a = prim.vertices[prim.indices[i]].position;
                area += platform::Vector3::cross(prim.vertices[prim.indices[i + 1]].position - a,
                                                 prim.vertices[prim.indices[i + 2]].position - a)
                            .magnitude() /
                        2;
            }
            const platform::Color c = m.materials[prim.material].baseColor;
            box.colour = {box.colour.r + c.r * area, box.colour.g + c.g * area, box.colour.b + c.b * area,
                          box.colour.a + c.a * area};
            box.area += area;
        }
    }
    for (int c : n.children) addNodeBox(m, c, offset, turn, true, box);
}
ModelBox measureModel(const platform::Model& m, const std::string& node) {
    ModelBox box;
    const int start = node.empty() ? -1 : m.findNode(node);
    if (start >= 0)
        addNodeBox(m, start, {}, platform::Quaternion::identity(), false, box);
    else
        for (int root : m.roots) addNodeBox(m, root, {}, platform::Quaternion::identity(), true, box);
    if (box.area > 0) {
        const float k = 1.0f / box.area;
        box.colour = {box.colour.r * k, box.colour.g * k, box.colour.b * k, box.colour.a * k};
    } else {
        box.colour = platform::Color::white();
    }
    return box;
}
// Measured once a model and node (models do not change once read).
const ModelBox& modelBox(const platform::Model& m, const std::string& node) {
    static std::map<std::tuple<uint32_t, uint32_t, std::string>, ModelBox> measured;
    const platform::Handle h = m.handle();
    auto key = std::make_tuple(h.index, h.generation, node);
    auto it = measured.find(key);
    if (it == measured.end()) it = measured.emplace(std::move(key), measureModel(m, node)).first;
    return it->second;
}

constexpr float kPi = 3.14159265358979323846f;

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = aModel * vec4(aPos, 1.0);
    vNormal = mat3(aModel) * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec3 uLight;
uniform int uRoad;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 base = vColor * texture(uTex, vUv);
    if (uRoad == 1) {
        // Asphalt with a dashed centre line and solid edge lines.
        base.rgb *= 0.35;
        float x = vUv.x;
        bool edge = x < 0.04 || x > 0.96;
        bool centre = abs(x - 0.5) < 0.015 && fract(vUv.y * 8.0) < 0.5;
        if (edge || centre) base.rgb = vec3(0.95, 0.95, 0.85);
    }
    float diffuse = max(dot(normalize(vNormal), uLight), 0.0);
    fragColor = vec4(base.rgb * (0.4 + 0.6 * diffuse), base.a);
}
)";

// Vertex layout: position 3, normal 3, uv 2.
struct Builder {
    std::vector<float> v;
    std::vector<unsigned> i;
    unsigned add(platform::Vector3 p, platform::Vector3 n, float u, float w) {
        v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, u, w});
        return static_cast<unsigned>(v.size() / 8 - 1);
    }
    void quad(unsigned a, unsigned b, unsigned c, unsigned d) { i.insert(i.end(), {a, b, c, a, c, d}); }
};

// A unit box centred on the origin (-0.5..0.5).
Builder box() {
    Builder b;
    const platform::Vector3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                          {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const auto& n : normals) {
        // Two axes across the face.
        const platform::Vector3 u =
            std::abs(n.y) > 0.5f ? platform::Vector3{1, 0, 0} : platform::Vector3{0, 1, 0};
        const platform::Vector3 w = platform::Vector3::cross(n, u);
        const platform::Vector3 c = n * 0.5f;
        const unsigned a = b.add(c - u * 0.5f - w * 0.5f, n, 0, 0);
        const unsigned e = b.add(c + u * 0.5f - w * 0.5f, n, 1, 0);
        const unsigned f = b.add(c + u * 0.5f + w * 0.5f, n, 1, 1);
        const unsigned g = b.add(c - u * 0.5f + w * 0.5f, n, 0, 1);
        b.quad(a, e, f, g);
    }
    return b;
}

// A plane of 1 x 1 in x and z, facing up (uv across x, along z).
Builder plane() {
    Builder b;
    const platform::Vector3 up{0, 1, 0};
    b.quad(b.add({-0.5f, 0, -0.5f}, up, 0, 0), b.add({-0.5f, 0, 0.5f}, up, 0, 1),
           b.add({0.5f, 0, 0.5f}, up, 1, 1), b.add({0.5f, 0, -0.5f}, up, 1, 0));
    return b;
}

// A sphere of diameter 1 (stretch 0), or a capsule of diameter 1 whose caps' centres lie `stretch`
// apart (height 1 + stretch).
Builder sphere(float stretch) {
    Builder b;
    const int rings = 12, segments = 18;
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * r / rings;
        const float y = std::cos(phi) * 0.5f;
        const float off = stretch * (r <= rings / 2 ? 0.5f : -0.5f);
        for (int s = 0; s <= segments; ++s) {
            const float th = 2 * kPi * s / segments;
            const platform::Vector3 n{std::sin(phi) * std::cos(th), std::cos(phi),
                                      std::sin(phi) * std::sin(th)};
            b.add({n.x * 0.5f, y + off, n.z * 0.5f}, n, float(s) / segments, float(r) / rings);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const unsigned a = r * (segments + 1) + s, c = a + segments + 1;
            b.quad(a, a + 1, c + 1, c);
        }
    return b;
}

// A cylinder of diameter 1 and height 1 along y, with caps.
Builder cylinder() {
    Builder b;
    const int segments = 18;
    for (int s = 0; s <= segments; ++s) {
        const float th = 2 * kPi * s / segments;
        const platform::Vector3 n{std::cos(th), 0, std::sin(th)};
        b.add({n.x * 0.5f, -0.5f, n.z * 0.5f}, n, float(s) / segments, 0);
        b.add({n.x * 0.5f, 0.5f, n.z * 0.5f}, n, float(s) / segments, 1);
    }
    for (int s = 0; s < segments; ++s) b.quad(2 * s, 2 * s + 1, 2 * s + 3, 2 * s + 2);
    for (float y : {-0.5f, 0.5f}) {
        const platform::Vector3 n{0, y, 0};
        const unsigned c = b.add({0, y, 0}, n, 0.5f, 0.5f);
        for (int s = 0; s < segments; ++s) {
            const float t0 = 2 * kPi * s / segments, t1 = 2 * kPi * (s + 1) / segments;
            const unsigned p = b.add({std::cos(t0) * 0.5f, y, std::sin(t0) * 0.5f}, n, 0, 0);
            const unsigned q = b.add({std::cos(t1) * 0.5f, y, std::sin(t1) * 0.5f}, n, 1, 0);
            if (y > 0)
                b.i.insert(b.i.end(), {c, q, p});
            else
                b.i.insert(b.i.end(), {c, p, q});
        }
    }
    return b;
}

}  // namespace

SceneRenderer::SceneRenderer(Textures& textures) : textures_(textures) {
    program_ = buildProgram(kVertex, kFragment);
    uViewProj_ = glGetUniformLocation(program_, "uViewProj");
    uLight_ = glGetUniformLocation(program_, "uLight");
    uRoad_ = glGetUniformLocation(program_, "uRoad");
    uTex_ = glGetUniformLocation(program_, "uTex");
    glGenBuffers(1, &instanceVbo_);
    buildMeshes();
}

SceneRenderer::~SceneRenderer() {
    auto drop = [](Mesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    };
    for (Mesh& m : meshes_) drop(m);
    for (auto& [id, c] : capsules_) drop(c.mesh);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteProgram(program_);
}

SceneRenderer::Mesh SceneRenderer::upload(const std::vector<float>& vertices,
                                          const std::vector<unsigned>& indices) {
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(float), vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<void*>(6 * sizeof(float)));
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(unsigned), indices.data(), GL_STATIC_DRAW);
    m.indices = static_cast<GLsizei>(indices.size());
    // Per-instance attributes: the model matrix (four columns) and the colour.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(3 + c);
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(c * 4 * sizeof(float)));
        glVertexAttribDivisor(3 + c, 1);
    }
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(16 * sizeof(float)));
    glVertexAttribDivisor(7, 1);
    glBindVertexArray(0);
    return m;
}

void SceneRenderer::buildMeshes() {
    meshes_.resize(static_cast<size_t>(RenderShape::Road) + 1);
    auto put = [&](RenderShape s, const Builder& b) { meshes_[static_cast<size_t>(s)] = upload(b.v, b.i); };
    put(RenderShape::Box, box());
    put(RenderShape::Sphere, sphere(0.0f));
    put(RenderShape::Capsule, sphere(0.0f));  // only for a capsule of no width; see capsuleMesh
    put(RenderShape::Plane, plane());
    put(RenderShape::Cylinder, cylinder());
    put(RenderShape::Road, plane());
}

int SceneRenderer::capsuleMesh(float heightPerWidth) {
    // Ratios in steps of 0.05 from 1 (a sphere) to 20; the mesh is made the first time one is seen.
    const int step = static_cast<int>(std::lround(std::clamp(heightPerWidth, 1.0f, 20.0f) * 20.0f));
    const int id = 1000 + step;
    if (!capsules_.count(id)) {
        const Builder b = sphere(step / 20.0f - 1.0f);
        capsules_[id].mesh = upload(b.v, b.i);
    }
    return id;
}

platform::Camera* SceneRenderer::viewCamera() {
    platform::Runtime* rt = platform::Runtime::current();
    if (!rt) return nullptr;
    platform::Camera* main = platform::Camera::main();
    platform::Camera* best = main;
    auto isCamera = [](platform::Component* c) { return dynamic_cast<platform::Camera*>(c) != nullptr; };
    for (platform::Component* c : rt->findObjectsOfType(isCamera)) {
        auto* cam = static_cast<platform::Camera*>(c);
        if (!cam->isActiveAndEnabled() || cam == best) continue;
        if (!best || cam->depth > best->depth ||
            (cam->depth == best->depth && best != main && cam->creationId() < best->creationId()))
            best = cam;
    }
    return best;
}

void SceneRenderer::draw(engine::World& world, int width, int height) {
    drawCalls_ = 0;
    pieces_ = 0;
    platform::Camera* camera = viewCamera();
    const platform::Color sky = camera ? camera->backgroundColor : platform::Color{0, 0, 0, 1};
    glViewport(0, 0, width, height);
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!camera) return;

    // Group the visible pieces by mesh and main texture (the lists keep their room from frame to
    // frame).
    for (auto& [key, list] : groups_) list.clear();
    static const platform::TypeInfo* rendererType =
        platform::Registry::instance().find(typeid(platform::Renderer));
    for (platform::GameObject* o : world.objects()) {
        if (!o->activeInHierarchy()) continue;
        for (platform::Component* comp : o->components()) {
            if (rendererType ? &comp->type() != rendererType : !dynamic_cast<platform::Renderer*>(comp))
                continue;
            auto* r = static_cast<platform::Renderer*>(comp);
            if (!r->isVisible()) continue;
            const platform::Material* m = r->material();
            const GLuint tex =
                m && m->mainTexture ? textures_.get(m->mainTexture->name()) : textures_.white();
            platform::Color c = r->color;
            if (m) c = {c.r * m->color.r, c.g * m->color.g, c.b * m->color.b, c.a * m->color.a};
            const platform::Transform& t = o->transform();
            const platform::Vector3 s = t.lossyScale();
            platform::Vector3 size = r->size, position = t.position();
            int mesh = static_cast<int>(r->shape);
            if (r->model) {
                const ModelBox& box = modelBox(*r->model, r->node);
                if (!(box.lo.x <= box.hi.x)) continue;
                size = box.hi - box.lo;
                const platform::Vector3 middle = (box.lo + box.hi) * 0.5f;
                position = t.transformPoint(middle);
                mesh = static_cast<int>(RenderShape::Box);
                c = {c.r * box.colour.r, c.g * box.colour.g, c.b * box.colour.b, c.a * box.colour.a};
            }
            platform::Vector3 scale{s.x * size.x, s.y * size.y, s.z * size.z};
            if (mesh == static_cast<int>(RenderShape::Capsule)) {
                // Round caps: a mesh of the capsule's own height-to-width ratio, scaled by its width.
                const float width = std::max(std::abs(scale.x), std::abs(scale.z));
                if (width > 0) {
                    mesh = capsuleMesh(std::abs(scale.y) / width);
                    scale.y = scale.y < 0 ? -width : width;
                }
            }
            Instance in;
            const Mat4 model = trs(position, t.rotation(), scale);
            std::memcpy(in.model, model.m, sizeof in.model);
            in.color[0] = c.r, in.color[1] = c.g, in.color[2] = c.b, in.color[3] = c.a;
            groups_[{mesh, tex}].push_back(in);
        }
    }

    // Nearest first within each batch, so the depth test throws away what lies behind before it
    // is shaded (software rasterisers gain the most).
    const platform::Vector3 eye = camera->transform().position();
    const platform::Vector3 ahead = camera->transform().forward();
    for (auto& [key, instances] : groups_) {
        if (instances.size() < 2) continue;
        auto depth = [&](const Instance& in) {
            return (in.model[12] - eye.x) * ahead.x + (in.model[13] - eye.y) * ahead.y +
                   (in.model[14] - eye.z) * ahead.z;
        };
        std::sort(instances.begin(), instances.end(),
                  [&](const Instance& a, const Instance& b) { return depth(a) < depth(b); });
    }

    glEnable(GL_DEPTH_TEST);
    // Every mesh winds its outer faces clockwise as the camera sees them (left-handed space).
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glUseProgram(program_);
    const Mat4 vp = viewProjection(*camera);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, vp.m);
    const platform::Vector3 light = platform::Vector3{0.35f, 1.0f, -0.45f}.normalized();
    glUniform3f(uLight_, light.x, light.y, light.z);
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    for (auto& [key, instances] : groups_) {
        if (instances.empty()) continue;
        const Mesh& mesh = key.first < static_cast<int>(meshes_.size())
                               ? meshes_[static_cast<size_t>(key.first)]
                               : capsules_.at(key.first).mesh;
        if (!mesh.vao) continue;
        glBindVertexArray(mesh.vao);
        glBindTexture(GL_TEXTURE_2D, key.second);
        glUniform1i(uRoad_, key.first == static_cast<int>(RenderShape::Road) ? 1 : 0);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        glBufferData(GL_ARRAY_BUFFER, instances.size() * sizeof(Instance), instances.data(), GL_STREAM_DRAW);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indices, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(instances.size()));
        ++drawCalls_;
        pieces_ += static_cast<int>(instances.size());
    }
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

}  // namespace desktop
