#pragma once
// Model: a 3D model listed in content/assets.yaml under `models` and read from a glTF 2.0 file
// (.glb or .gltf): its node tree, meshes, materials, embedded pictures, skins and animation clips.
// The runtime loads it once; renderers name it (and optionally one of its nodes), animators play
// its clips, ragdolls take their pose from its skeleton. Everything here is plain data, already
// checked at load (every index is in range, the node tree has no cycle), so readers never check.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Registry.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

// A 4x4 matrix, column-major (m[column * 4 + row]), as glTF and OpenGL store them.
struct ModelMatrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct ModelVertex {
    Vector3 position;
    Vector3 normal;
    float uv[2] = {0, 0};
    uint8_t joints[4] = {0, 0, 0, 0};  // indices into the skin's joint list
    float weights[4] = {0, 0, 0, 0};   // sum to 1 on a skinned primitive, all 0 otherwise
};

struct ModelPrimitive {
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;  // triangles; every index < vertices.size()
    int material = -1;              // index into materials, -1: the default look
    bool skinned = false;           // has joints and weights
};

struct ModelMesh {
    std::string name;
    std::vector<ModelPrimitive> primitives;
    Vector3 boundsMin, boundsMax;  // of every vertex position, in the mesh's own space
};

struct ModelMaterial {
    std::string name;
    Color baseColor = Color::white();
    int baseTexture = -1;  // index into images, -1: none
    float metallic = 0.0f;
    float roughness = 1.0f;
    Color emissive = Color::black();  // rgb; lights such as head and brake lights
};

struct ModelImage {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width x height x 4, top row first
};

struct ModelNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    Vector3 translation;
    Quaternion rotation = Quaternion::identity();
    Vector3 scale = Vector3::one();
    int mesh = -1;  // index into meshes
    int skin = -1;  // index into skins (for a node with a skinned mesh)
};

struct ModelSkin {
    std::string name;
    std::vector<int> joints;               // node indices
    std::vector<ModelMatrix> inverseBind;  // one per joint
};

struct ModelChannel {
    enum class Path : uint8_t { Translation, Rotation, Scale };
    enum class Interpolation : uint8_t { Step, Linear };
    int node = 0;
    Path path = Path::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;   // seconds, increasing
    std::vector<float> values;  // 3 floats a key (translation, scale) or 4 (rotation x, y, z, w)
};

struct ModelClip {
    std::string name;
    float duration = 0.0f;  // the last key time over every channel
    std::vector<ModelChannel> channels;
    // Root motion: the node whose translation carries the body along (-1: none), and how far it
    // moves over one play of the clip along the model's forward axis (+z), in metres. A state that
    // plays this clip moves its object by rootDistance / duration metres a second; the node's own
    // forward translation is taken out of the drawn pose so the body does not run twice as far.
    int rootNode = -1;
    float rootDistance = 0.0f;
};

class Model : public Asset {
  public:
    // The file's name in the models folders (the generated one first, then content/models/).
    std::string file;

    std::vector<ModelNode> nodes;
    std::vector<int> roots;  // nodes without a parent, in file order
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<ModelImage> images;
    std::vector<ModelSkin> skins;
    std::vector<ModelClip> clips;

    static void reflect(Reflect<Model>& r) {
        r.field("file", &Model::file).validate([](const Model& m) -> std::optional<Invalid> {
            const std::string_view f = m.file;
            if (f.empty() || f.find('/') != f.npos || f.find('\\') != f.npos || f.starts_with("."))
                return Invalid{"file", "a model's file is a file name in the models folder"};
            if (!f.ends_with(".glb") && !f.ends_with(".gltf"))
                return Invalid{"file", "a model is a .glb or .gltf file"};
            return std::nullopt;
        });
    }

    // Index of the node or clip of that name, -1 when there is none.
    int findNode(std::string_view name) const {
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].name == name) return static_cast<int>(i);
        return -1;
    }
    int findClip(std::string_view name) const {
        for (size_t i = 0; i < clips.size(); ++i)
            if (clips[i].name == name) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace platform
