#pragma once
// A model being built by the generator, and its writing as a binary glTF 2.0 file (.glb): one
// buffer holding every accessor, pictures embedded as PNG, the nodes in the order they were added
// (a parent before its children).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace modelgen {

using platform::Quaternion;
using platform::Vector3;

struct Material {
    std::string name;
    std::array<float, 4> color{1, 1, 1, 1};
    float metallic = 0.0f;
    float roughness = 0.8f;
    std::array<float, 3> emissive{0, 0, 0};
    int image = -1;  // index into Model::images
};

struct Primitive {
    int material = 0;
    std::vector<Vector3> positions, normals;
    std::vector<std::array<float, 2>> uvs;
    std::vector<std::array<uint8_t, 4>> joints;  // skinned primitives only
    std::vector<std::array<float, 4>> weights;
    std::vector<uint32_t> indices;
};

struct Mesh {
    std::string name;
    std::vector<Primitive> primitives;
    // The primitive drawn with `material`, added when there is none yet.
    Primitive& with(int material);
};

struct Node {
    std::string name;
    int parent = -1;
    Vector3 translation;
    Quaternion rotation = Quaternion::identity();
    Vector3 scale = Vector3::one();
    int mesh = -1;
    int skin = -1;
};

struct Skin {
    std::vector<int> joints;
    std::vector<std::array<float, 16>> inverseBind;  // column-major
};

struct Channel {
    int node = 0;
    enum class Path { Translation, Rotation } path = Path::Rotation;
    std::vector<float> times;
    std::vector<float> values;  // 3 a key (translation) or 4 (rotation x, y, z, w)
};

struct Clip {
    std::string name;
    std::vector<Channel> channels;
};

struct Image {
    std::string name;
    std::vector<uint8_t> png;
};

struct Model {
    std::vector<Node> nodes;
    std::vector<Mesh> meshes;
    std::vector<Material> materials;
    std::vector<Image> images;
    std::vector<Skin> skins;
    std::vector<Clip> clips;

    int addNode(Node n);
    int addMesh(Mesh m);
    int addMaterial(Material m);
    int findNode(const std::string& name) const;
    // The world position of a node in the rest pose (translations only: the generator builds its
    // skeletons unrotated).
    Vector3 restPosition(int node) const;
};

// The .glb file's bytes.
std::string writeGlb(const Model& model);
// An RGBA picture (width x height x 4, top row first) as a PNG file's bytes (stored, not packed:
// the pictures are small).
std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace modelgen
