/*
 * Turns the bytes of a glTF model, text or binary, into a platform::Model, and throws ModelRefused
 * for content that breaks a check or a limit. loadModelFile reads the file for loadModelBytes,
 * which lets tinygltf parse it with fsRead and decodeImage as callbacks for files and pictures.
 * The parsed result and the limits then pass in a Reader through readNodes, readMeshes,
 * readMaterials, readSkins and readClips, which fill one local Model. Their order matters: skins
 * and clips are checked against nodes, and skins also against meshes, stored by earlier steps. The
 * caller's Model is written only after the last step has passed.
 */
#include "engine/render/ModelFile.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/Files.h"

// The glTF reader itself, compiled here once: no file system of its own (ours below reads only
// regular files beside the model, under the size limit) and pictures decoded by our callback.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_FS
#define TINYGLTF_NOEXCEPTION
#define JSON_NOEXCEPTION
#include <tiny_gltf.h>

#include <stb/stb_image.h>

namespace engine {

namespace fs = std::filesystem;
using platform::Model;

namespace {

// Marked noreturn because the checks below go straight on to use an index or a size they have just
// tested; a refuse that came back would let the bad value through.
[[noreturn]] void refuse(const std::string& what) {
    throw ModelRefused(what);
}

std::string str(size_t n) {
    return std::to_string(n);
}

bool finite(double v) {
    return std::isfinite(v);
}

// What the read steps share: the path for messages, the limits, and the parsed model. It holds
// references only, so it must not outlive the loadModelBytes call that builds it.
struct Reader {
    const std::string& path;
    const ModelLimits& limits;
    const tinygltf::Model& g;

    // One accessor's elements, checked to lie inside its buffer view and buffer.
    struct View {
        // Points into the parsed model's own buffer, so a View is good only as long as that model.
        // It stays null when the accessor has no elements.
        const uint8_t* data = nullptr;
        // The stride is the distance in bytes from one element to the next; it exceeds the
        // element's size when attributes are interleaved.
        size_t count = 0, stride = 0;
        int componentType = 0, components = 0;
        bool normalized = false;

        // Reads component c of element i as a double, whatever its stored type. Neither argument
        // is checked here: i must be below count and c below components. A double holds a 32-bit
        // index exactly, so callers can compare it with a count and cast it back without loss.
        double get(size_t i, int c) const {
            const uint8_t* p = data + i * stride;
            switch (componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                    float f;
                    // Copied byte by byte because the offset and stride come from the file and
                    // need not be aligned for a float; the wider integers below are read in the
                    // same way.
                    std::memcpy(&f, p + 4 * c, 4);
                    return f;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    // A normalized byte maps 0..255 to 0..1, so 51 gives 0.2; otherwise the number
                    // itself comes back, as joints and indices need.
                    return normalized ? p[c] / 255.0 : p[c];
                case TINYGLTF_COMPONENT_TYPE_BYTE: {
                    const double v = static_cast<int8_t>(p[c]);
                    return normalized ? std::max(v / 127.0, -1.0) : v;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t v;
                    std::memcpy(&v, p + 2 * c, 2);
                    return normalized ? v / 65535.0 : v;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    int16_t v;
                    std::memcpy(&v, p + 2 * c, 2);
                    return normalized ? std::max(v / 32767.0, -1.0) : v;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    uint32_t v;
                    std::memcpy(&v, p + 4 * c, 4);
                    return v;
                }
            }
            return 0.0;
        }
    };

    // Resolves accessor to buffer view to buffer, testing each index before it is used, and
    // returns a View whose elements all lie inside the buffer. Callers say which element type and
    // component types they accept, and maxCount bounds what they will allocate from the count, so
    // it is tested before anything is sized by it.
    View view(int index, const std::string& what, int type, std::initializer_list<int> componentTypes,
              size_t maxCount) const {
        if (index < 0 || static_cast<size_t>(index) >= g.accessors.size())
            refuse(what + ": accessor " + std::to_string(index) + " is out of range");
        const tinygltf::Accessor& a = g.accessors[index];
        const std::string name = what + " (accessor " + std::to_string(index) + ")";
        if (a.sparse.isSparse) refuse(name + ": sparse accessors are not read");
        if (a.type != type) refuse(name + ": has the wrong element type");
        bool typeOk = false;
        for (int t : componentTypes) typeOk |= a.componentType == t;
        if (!typeOk) refuse(name + ": has the wrong component type");
        if (a.count > maxCount) refuse(name + ": " + str(a.count) + " elements, more than " + str(maxCount));
        if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= g.bufferViews.size())
            refuse(name + ": buffer view " + std::to_string(a.bufferView) + " is out of range");
        const tinygltf::BufferView& bv = g.bufferViews[a.bufferView];
        if (bv.buffer < 0 || static_cast<size_t>(bv.buffer) >= g.buffers.size())
            refuse(name + ": buffer " + std::to_string(bv.buffer) + " is out of range");
        const size_t bufferSize = g.buffers[bv.buffer].data.size();
        // Written as a subtraction after the offset is known to fit, so that a huge offset plus
        // length cannot wrap around. With a buffer of 100 bytes, offset 90 and length 20, 20 > 10
        // refuses the view.
        if (bv.byteOffset > bufferSize || bv.byteLength > bufferSize - bv.byteOffset)
            refuse(name + ": its buffer view runs past its buffer");
        // The size is looked up only after the type checks above, so both lookups get types that
        // the caller listed. Three floats give 4 * 3 = 12 bytes.
        const size_t element = static_cast<size_t>(tinygltf::GetComponentSizeInBytes(a.componentType)) *
                               static_cast<size_t>(tinygltf::GetNumComponentsInType(a.type));
        // A byteStride of 0 means the elements are tightly packed.
        const size_t stride = bv.byteStride ? bv.byteStride : element;
        // A stride below the element's size would make elements overlap, and the upper bound is
        // also what keeps the multiplication below from overflowing.
        if (stride < element || stride > 252) refuse(name + ": a stride of " + str(stride) + " bytes");
        View v;
        v.count = a.count;
        v.stride = stride;
        v.componentType = a.componentType;
        v.components = tinygltf::GetNumComponentsInType(a.type);
        v.normalized = a.normalized;
        if (a.count > 0) {
            // count <= maxCount (at most millions) and stride <= 252: no overflow here.
            const size_t need = a.byteOffset + stride * (a.count - 1) + element;
            // The last element needs only its own bytes, not a whole stride: 3 elements of 12
            // bytes at stride 16 need 16 * 2 + 12 = 44 bytes, not 48. The offset is also compared
            // alone, because a huge one could wrap the sum into a small number.
            if (a.byteOffset > bv.byteLength || need > bv.byteLength)
                refuse(name + ": runs past its buffer view");
            v.data = g.buffers[bv.buffer].data.data() + bv.byteOffset + a.byteOffset;
        }
        return v;
    }

    static constexpr std::initializer_list<int> kFloat = {TINYGLTF_COMPONENT_TYPE_FLOAT};
};

// Copies the nodes with their transforms, then links parents and children and proves that the
// links form a forest. Nodes keep their index from the file, which is what meshes, skins and clips
// use to refer to them. The mesh and skin numbers are tested here against the parsed model, so
// later steps index with them directly.
void readNodes(const Reader& r, Model& m) {
    const auto& g = r.g;
    if (g.nodes.size() > r.limits.nodes)
        refuse(r.path + ": " + str(g.nodes.size()) + " nodes, more than " + str(r.limits.nodes));
    m.nodes.resize(g.nodes.size());
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        const tinygltf::Node& n = g.nodes[i];
        platform::ModelNode& out = m.nodes[i];
        const std::string what = r.path + ": node " + str(i);
        out.name = n.name;
        auto finiteAll = [](const std::vector<double>& v) {
            for (double d : v)
                if (!finite(d)) return false;
            return true;
        };
        if (!finiteAll(n.translation) || !finiteAll(n.rotation) || !finiteAll(n.scale) ||
            !finiteAll(n.matrix))
            refuse(what + ": a transform that is not a finite number");
        // A matrix takes the place of the separate translation, rotation and scale, which are then
        // not looked at. It is stored column by column: numbers 12 to 14 are the translation, and
        // the first three columns hold rotation times scale.
        if (n.matrix.size() == 16) {
            const auto& a = n.matrix;
            out.translation = {float(a[12]), float(a[13]), float(a[14])};
            platform::Vector3 c[3];
            float s[3];
            for (int k = 0; k < 3; ++k) {
                c[k] = {float(a[k * 4]), float(a[k * 4 + 1]), float(a[k * 4 + 2])};
                s[k] = c[k].magnitude();
                // The column is divided by this length next. The negated comparison also refuses a
                // length that is not a number, which a plain "<=" would let pass.
                if (!(s[k] > 1e-12f)) refuse(what + ": a matrix without scale");
                c[k] = c[k] / s[k];
            }
            // A negative determinant means the matrix mirrors, which no rotation can express, so
            // the mirroring moves into the x scale. For a diagonal of -2, 3, 4 the lengths are 2,
            // 3, 4 and the determinant is negative; the scale becomes (-2, 3, 4) and the rotation
            // is left as the identity.
            if (platform::Vector3::dot(platform::Vector3::cross(c[0], c[1]), c[2]) < 0) {
                s[0] = -s[0];
                c[0] = c[0] * -1.0f;
            }
            out.scale = {s[0], s[1], s[2]};
            // Rotation from the orthonormal columns.
            const float m00 = c[0].x, m11 = c[1].y, m22 = c[2].z;
            const float tr = m00 + m11 + m22;
            platform::Quaternion q;
            // Each branch takes the root for a quaternion component that is sure to be well away
            // from zero, since the others are divided by it. A half turn about x has the diagonal
            // 1, -1, -1 and trace -1, so the first branch does not apply; the second gets k =
            // sqrt(4) * 2 = 4 and the quaternion (1, 0, 0, 0).
            if (tr > 0) {
                const float k = std::sqrt(tr + 1.0f) * 2;
                q = {(c[1].z - c[2].y) / k, (c[2].x - c[0].z) / k, (c[0].y - c[1].x) / k, 0.25f * k};
            } else if (m00 > m11 && m00 > m22) {
                const float k = std::sqrt(1.0f + m00 - m11 - m22) * 2;
                q = {0.25f * k, (c[1].x + c[0].y) / k, (c[2].x + c[0].z) / k, (c[1].z - c[2].y) / k};
            } else if (m11 > m22) {
                const float k = std::sqrt(1.0f + m11 - m00 - m22) * 2;
                q = {(c[1].x + c[0].y) / k, 0.25f * k, (c[2].y + c[1].z) / k, (c[2].x - c[0].z) / k};
            } else {
                const float k = std::sqrt(1.0f + m22 - m00 - m11) * 2;
                q = {(c[2].x + c[0].z) / k, (c[2].y + c[1].z) / k, 0.25f * k, (c[0].y - c[1].x) / k};
            }
            out.rotation = q.normalized();
        } else {
            // Without a matrix each part is optional: an empty list leaves the value that
            // ModelNode starts with, while a list of the wrong length is refused rather than
            // padded or cut.
            if (!n.matrix.empty()) refuse(what + ": a matrix needs 16 numbers");
            if (n.translation.size() == 3)
                out.translation = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
            else if (!n.translation.empty())
                refuse(what + ": a translation needs 3 numbers");
            if (n.rotation.size() == 4) {
                const platform::Quaternion q{float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]),
                                             float(n.rotation[3])};
                // Tested before normalizing, which would otherwise divide by a length of about 0;
                // written so that a result that is not a number is refused too.
                if (!(platform::Quaternion::dot(q, q) > 1e-12f)) refuse(what + ": a rotation of length 0");
                out.rotation = q.normalized();
            } else if (!n.rotation.empty()) {
                refuse(what + ": a rotation needs 4 numbers");
            }
            if (n.scale.size() == 3)
                out.scale = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
            else if (!n.scale.empty())
                refuse(what + ": a scale needs 3 numbers");
        }
        // -1 stands for no mesh, and likewise for no skin below. Only values from -1 up to the
        // last index pass.
        if (n.mesh < -1 || n.mesh >= static_cast<int>(g.meshes.size()))
            refuse(what + ": mesh " + std::to_string(n.mesh) + " is out of range");
        if (n.skin < -1 || n.skin >= static_cast<int>(g.skins.size()))
            refuse(what + ": skin " + std::to_string(n.skin) + " is out of range");
        out.mesh = n.mesh;
        out.skin = n.skin;
    }
    // Children: in range, one parent each, and no cycle.
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        for (int c : g.nodes[i].children) {
            if (c < 0 || static_cast<size_t>(c) >= g.nodes.size())
                refuse(r.path + ": node " + str(i) + ": child " + std::to_string(c) + " is out of range");
            if (static_cast<size_t>(c) == i)
                refuse(r.path + ": node " + str(i) + " is its own child (a cycle)");
            // Relies on parent being negative until a node is claimed. A child listed twice by the
            // same node is refused here as well.
            if (m.nodes[c].parent >= 0) refuse(r.path + ": node " + std::to_string(c) + " has two parents");
            m.nodes[c].parent = static_cast<int>(i);
            m.nodes[i].children.push_back(c);
        }
    }
    // As each node has at most one parent, the walk down from the roots meets a node once at most
    // and must end. Nodes on a cycle all have parents, so no root leads to them: with node 0 alone
    // and 1 and 2 naming each other, only 1 of 3 nodes is reached and the model is refused.
    std::vector<int> stack;
    size_t reached = 0;
    for (size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].parent < 0) {
            m.roots.push_back(static_cast<int>(i));
            stack.push_back(static_cast<int>(i));
        }
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        ++reached;
        for (int c : m.nodes[n].children) stack.push_back(c);
    }
    if (reached != m.nodes.size()) refuse(r.path + ": a cycle in the node tree");
}

// Builds the vertices and indices of each primitive and the bounds of each mesh. The three totals
// run across all meshes, so the limits hold for the whole model and not for one mesh at a time.
// Each primitive leaves here with checked indices in whole triangles, whether or not the file had
// an index list.
void readMeshes(const Reader& r, Model& m) {
    const auto& g = r.g;
    if (g.meshes.size() > r.limits.meshes)
        refuse(r.path + ": " + str(g.meshes.size()) + " meshes, more than " + str(r.limits.meshes));
    size_t primitives = 0, vertices = 0, indices = 0;
    m.meshes.resize(g.meshes.size());
    for (size_t mi = 0; mi < g.meshes.size(); ++mi) {
        const tinygltf::Mesh& gm = g.meshes[mi];
        platform::ModelMesh& mesh = m.meshes[mi];
        mesh.name = gm.name;
        primitives += gm.primitives.size();
        if (primitives > r.limits.primitives)
            refuse(r.path + ": more than " + str(r.limits.primitives) + " primitives");
        // Declared outside the primitive loop so that the bounds cover all primitives of the mesh.
        // A mesh without vertices keeps the bounds that ModelMesh starts with.
        bool first = true;
        for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
            const tinygltf::Primitive& gp = gm.primitives[pi];
            const std::string what = r.path + ": mesh " + str(mi) + " primitive " + str(pi);
            // -1 is tinygltf's mark for a mode that was not set and is taken as triangles.
            if (gp.mode != TINYGLTF_MODE_TRIANGLES && gp.mode != -1)
                refuse(what + ": only triangles are drawn");
            if (gp.material < -1 || gp.material >= static_cast<int>(g.materials.size()))
                refuse(what + ": material " + std::to_string(gp.material) + " is out of range");
            // Gives the accessor number of an attribute, or -1 when the primitive lacks it; the
            // code below treats a negative number as absent.
            auto attr = [&](const char* name) {
                auto it = gp.attributes.find(name);
                return it == gp.attributes.end() ? -1 : it->second;
            };
            const int posIndex = attr("POSITION");
            if (posIndex < 0) refuse(what + ": no POSITION");
            // Cannot go below zero, because view refuses a count above this room before it is
            // added to the total. With a limit of 1000 and 900 used, the next primitive may bring
            // 100 vertices.
            const size_t vertexRoom = r.limits.vertices - vertices;
            const auto pos =
                r.view(posIndex, what + " POSITION", TINYGLTF_TYPE_VEC3, Reader::kFloat, vertexRoom);
            const size_t n = pos.count;
            vertices += n;
            platform::ModelPrimitive p;
            p.material = gp.material;
            p.vertices.resize(n);
            for (size_t i = 0; i < n; ++i) {
                platform::Vector3 v{float(pos.get(i, 0)), float(pos.get(i, 1)), float(pos.get(i, 2))};
                if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                    refuse(what + ": a position that is not a finite number");
                p.vertices[i].position = v;
                if (first) {
                    // Starting from a real vertex rather than from zero matters: a mesh that lies
                    // wholly between x = 5 and x = 6 would otherwise get bounds reaching back to
                    // the origin.
                    mesh.boundsMin = mesh.boundsMax = v;
                    first = false;
                }
                mesh.boundsMin = {std::min(mesh.boundsMin.x, v.x), std::min(mesh.boundsMin.y, v.y),
                                  std::min(mesh.boundsMin.z, v.z)};
                mesh.boundsMax = {std::max(mesh.boundsMax.x, v.x), std::max(mesh.boundsMax.y, v.y),
                                  std::max(mesh.boundsMax.z, v.z)};
            }
            // view has already refused more than n elements, so this catches the lists that are
            // too short and would be read past their end in the loops up to n.
            auto sameCount = [&](const Reader::View& v, const char* name) {
                if (v.count != n)
                    refuse(what + ": " + name + " has " + str(v.count) + " elements for " + str(n) +
                           " positions");
            };
            const int normalIndex = attr("NORMAL");
            if (normalIndex >= 0) {
                const auto nv = r.view(normalIndex, what + " NORMAL", TINYGLTF_TYPE_VEC3, Reader::kFloat, n);
                sameCount(nv, "NORMAL");
                for (size_t i = 0; i < n; ++i) {
                    platform::Vector3 v{float(nv.get(i, 0)), float(nv.get(i, 1)), float(nv.get(i, 2))};
                    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                        refuse(what + ": a normal that is not a finite number");
                    p.vertices[i].normal = v;
                }
            }
            const int uvIndex = attr("TEXCOORD_0");
            if (uvIndex >= 0) {
                const auto uv = r.view(uvIndex, what + " TEXCOORD_0", TINYGLTF_TYPE_VEC2,
                                       {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                        TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                                       n);
                sameCount(uv, "TEXCOORD_0");
                for (size_t i = 0; i < n; ++i) {
                    const float u = float(uv.get(i, 0)), w = float(uv.get(i, 1));
                    if (!std::isfinite(u) || !std::isfinite(w))
                        refuse(what + ": a texture coordinate that is not a finite number");
                    p.vertices[i].uv[0] = u;
                    p.vertices[i].uv[1] = w;
                }
            }
            const int jointsIndex = attr("JOINTS_0"), weightsIndex = attr("WEIGHTS_0");
            // Joints without weights, or weights without joints, cannot be used, and the block
            // below reads both after testing only one of them.
            if ((jointsIndex >= 0) != (weightsIndex >= 0))
                refuse(what + ": JOINTS_0 and WEIGHTS_0 come together");
            if (jointsIndex >= 0) {
                const auto jv = r.view(
                    jointsIndex, what + " JOINTS_0", TINYGLTF_TYPE_VEC4,
                    {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}, n);
                const auto wv = r.view(weightsIndex, what + " WEIGHTS_0", TINYGLTF_TYPE_VEC4,
                                       {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                        TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                                       n);
                // Plain integer weights would be read as 0..255 or 0..65535 instead of shares of
                // 1.
                if (wv.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && !wv.normalized)
                    refuse(what + ": WEIGHTS_0 of integers must be normalized");
                sameCount(jv, "JOINTS_0");
                sameCount(wv, "WEIGHTS_0");
                p.skinned = true;
                for (size_t i = 0; i < n; ++i) {
                    float sum = 0;
                    for (int c = 0; c < 4; ++c) {
                        const double j = jv.get(i, c);
                        const float w = float(wv.get(i, c));
                        // The first test refuses negative weights and those that are not numbers,
                        // the second refuses infinity, which would spoil the sum.
                        if (!(w >= 0.0f) || !std::isfinite(w))
                            refuse(what + ": a weight that is not a number >= 0");
                        // Which skin goes with the mesh is not known yet, so only the general
                        // joint limit is tested here; readSkins compares with the real joint
                        // count. That limit must not exceed 256, as the joint is stored in 8 bits
                        // below.
                        if (w > 0.0f && j >= double(r.limits.joints))
                            refuse(what + ": joint " + std::to_string(int64_t(j)) + " is out of range");
                        // A joint with weight 0 has no effect, and files may leave any number
                        // there. Storing 0 keeps it within range for whoever indexes by it.
                        p.vertices[i].joints[c] = w > 0.0f ? static_cast<uint8_t>(j) : 0;
                        p.vertices[i].weights[c] = w;
                        sum += w;
                    }
                    // The weights are divided by this sum so that they add up to 1: 0.5, 0.25, 0,
                    // 0 sum to 0.75 and become about 0.667, 0.333, 0, 0.
                    if (!(sum > 1e-6f)) refuse(what + ": a vertex whose weights sum to 0");
                    for (float& w : p.vertices[i].weights) w /= sum;
                }
            }
            if (gp.indices >= 0) {
                const size_t indexRoom = r.limits.indices - indices;
                const auto iv =
                    r.view(gp.indices, what + " indices", TINYGLTF_TYPE_SCALAR,
                           {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                            TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                           indexRoom);
                if (iv.count % 3) refuse(what + ": " + str(iv.count) + " indices are not whole triangles");
                indices += iv.count;
                p.indices.resize(iv.count);
                for (size_t i = 0; i < iv.count; ++i) {
                    const double k = iv.get(i, 0);
                    // Must hold before the normals are summed further down, which use these
                    // indices on the vertex list without a test of their own.
                    if (k >= double(n))
                        refuse(what + ": index " + std::to_string(int64_t(k)) + " is out of range (" +
                               str(n) + " vertices)");
                    p.indices[i] = static_cast<uint32_t>(k);
                }
            } else {
                // Without an index list the vertices are taken in order, three to a triangle, and
                // numbered 0 to n - 1, so that users of the primitive need handle only the indexed
                // form. These made-up indices count toward the same limit.
                if (n % 3) refuse(what + ": " + str(n) + " vertices are not whole triangles");
                if (n > r.limits.indices - indices)
                    refuse(what + ": more than " + str(r.limits.indices) + " indices");
                indices += n;
                p.indices.resize(n);
                for (size_t i = 0; i < n; ++i) p.indices[i] = static_cast<uint32_t>(i);
            }
            if (normalIndex < 0) {
                // No normals in the file: each vertex takes the sum of its triangles' normals.
                for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
                    // The cross product is left at its own length, twice the triangle's area, so
                    // larger triangles weigh more in the sum. For corners (0,0,0), (1,0,0),
                    // (0,1,0) it is (0,0,1): a triangle wound counter-clockwise faces the viewer.
                    // Vertices shared by triangles get a blended normal, unshared ones a flat one.
                    auto& a = p.vertices[p.indices[t]];
                    auto& b = p.vertices[p.indices[t + 1]];
                    auto& c = p.vertices[p.indices[t + 2]];
                    const platform::Vector3 f =
                        platform::Vector3::cross(b.position - a.position, c.position - a.position);
                    a.normal = a.normal + f;
                    b.normal = b.normal + f;
                    c.normal = c.normal + f;
                }
                for (auto& v : p.vertices) v.normal = v.normal.normalized();
            }
            mesh.primitives.push_back(std::move(p));
        }
    }
}

// Copies the pictures first and then the materials, both in file order, so the material numbers
// held by primitives and the picture numbers held by materials stay valid as indices.
void readMaterials(const Reader& r, Model& m) {
    const auto& g = r.g;
    if (g.materials.size() > r.limits.materials)
        refuse(r.path + ": " + str(g.materials.size()) + " materials, more than " + str(r.limits.materials));
    if (g.images.size() > r.limits.images)
        refuse(r.path + ": " + str(g.images.size()) + " pictures, more than " + str(r.limits.images));
    for (size_t i = 0; i < g.images.size(); ++i) {
        const tinygltf::Image& gi = g.images[i];
        platform::ModelImage img;
        img.name = gi.name;
        img.width = gi.width;
        img.height = gi.height;
        // Insists on the form that decodeImage produces, 4 channels of 8 bits, so a picture that
        // never got decoded is refused. The byte count is worked out in size_t, as the product
        // could overflow an int.
        if (gi.width <= 0 || gi.height <= 0 || gi.component != 4 || gi.bits != 8 ||
            gi.image.size() != size_t(gi.width) * size_t(gi.height) * 4)
            refuse(r.path + ": picture " + str(i) + " could not be read");
        img.rgba = gi.image;
        m.images.push_back(std::move(img));
    }
    for (size_t i = 0; i < g.materials.size(); ++i) {
        const tinygltf::Material& gm = g.materials[i];
        const std::string what = r.path + ": material " + str(i);
        platform::ModelMaterial mat;
        mat.name = gm.name;
        const auto& pbr = gm.pbrMetallicRoughness;
        // Accepts 0 and 1 themselves; the negated form also refuses a value that is not a number.
        auto unit = [&](double v, const char* name) {
            if (!(v >= 0.0 && v <= 1.0)) refuse(what + ": " + name + " is not between 0 and 1");
            return float(v);
        };
        if (pbr.baseColorFactor.size() != 4) refuse(what + ": a base colour needs 4 numbers");
        mat.baseColor = {
            unit(pbr.baseColorFactor[0], "the base colour"), unit(pbr.baseColorFactor[1], "the base colour"),
            unit(pbr.baseColorFactor[2], "the base colour"), unit(pbr.baseColorFactor[3], "the base colour")};
        mat.metallic = unit(pbr.metallicFactor, "metallic");
        mat.roughness = unit(pbr.roughnessFactor, "roughness");
        if (gm.emissiveFactor.size() != 3) refuse(what + ": an emissive colour needs 3 numbers");
        mat.emissive = {unit(gm.emissiveFactor[0], "the emissive colour"),
                        unit(gm.emissiveFactor[1], "the emissive colour"),
                        unit(gm.emissiveFactor[2], "the emissive colour"), 1.0f};
        // The file goes from material to texture to picture. Both steps are checked and only the
        // picture's number is kept, so baseTexture indexes images, not textures. Without a
        // texture, index -1, it keeps its starting value.
        if (const int t = pbr.baseColorTexture.index; t >= 0) {
            if (static_cast<size_t>(t) >= g.textures.size())
                refuse(what + ": texture " + std::to_string(t) + " is out of range");
            const int src = g.textures[t].source;
            if (src < 0 || static_cast<size_t>(src) >= g.images.size())
                refuse(what + ": texture " + std::to_string(t) + " names picture " + std::to_string(src) +
                       ", out of range");
            mat.baseTexture = src;
        } else if (t < -1) {
            refuse(what + ": texture " + std::to_string(t) + " is out of range");
        }
        m.materials.push_back(std::move(mat));
    }
}

// Needs the nodes and meshes to be in place: joints are node numbers, and the last loop compares
// the stored vertices with the skins. Skins keep their file order because nodes refer to them by
// index.
void readSkins(const Reader& r, Model& m) {
    const auto& g = r.g;
    if (g.skins.size() > r.limits.skins)
        refuse(r.path + ": " + str(g.skins.size()) + " skins, more than " + str(r.limits.skins));
    for (size_t si = 0; si < g.skins.size(); ++si) {
        const tinygltf::Skin& gs = g.skins[si];
        const std::string what = r.path + ": skin " + str(si);
        platform::ModelSkin skin;
        skin.name = gs.name;
        if (gs.joints.empty()) refuse(what + ": no joints");
        if (gs.joints.size() > r.limits.joints)
            refuse(what + ": " + str(gs.joints.size()) + " joints, more than " + str(r.limits.joints));
        for (int j : gs.joints) {
            if (j < 0 || static_cast<size_t>(j) >= m.nodes.size())
                refuse(what + ": joint node " + std::to_string(j) + " is out of range");
            skin.joints.push_back(j);
        }
        // Sized to the joints even when the file gives no matrices, so that inverseBind[j] exists
        // for each joint; the elements then keep the value ModelSkin's matrix type starts with.
        skin.inverseBind.resize(gs.joints.size());
        if (gs.inverseBindMatrices >= 0) {
            const auto v = r.view(gs.inverseBindMatrices, what + " inverse bind matrices", TINYGLTF_TYPE_MAT4,
                                  Reader::kFloat, gs.joints.size());
            if (v.count != gs.joints.size())
                refuse(what + ": " + str(v.count) + " inverse bind matrices for " + str(gs.joints.size()) +
                       " joints");
            for (size_t j = 0; j < v.count; ++j)
                for (int k = 0; k < 16; ++k) {
                    const float f = float(v.get(j, k));
                    if (!std::isfinite(f)) refuse(what + ": an inverse bind matrix that is not finite");
                    // The 16 numbers are kept in the order of the file, which is column by column.
                    skin.inverseBind[j].m[k] = f;
                }
        } else if (gs.inverseBindMatrices < -1) {
            refuse(what + ": accessor " + std::to_string(gs.inverseBindMatrices) + " is out of range");
        }
        m.skins.push_back(std::move(skin));
    }
    // A skinned mesh names joints of the skin of every node that draws it.
    for (size_t ni = 0; ni < m.nodes.size(); ++ni) {
        const platform::ModelNode& n = m.nodes[ni];
        if (n.mesh < 0) continue;
        for (const auto& p : m.meshes[n.mesh].primitives) {
            if (!p.skinned) continue;
            if (n.skin < 0) refuse(r.path + ": node " + str(ni) + " draws a skinned mesh without a skin");
            const size_t count = m.skins[n.skin].joints.size();
            for (const auto& v : p.vertices)
                for (int c = 0; c < 4; ++c)
                    if (v.weights[c] > 0.0f && v.joints[c] >= count)
                        refuse(r.path + ": node " + str(ni) + ": a vertex names joint " +
                               std::to_string(v.joints[c]) + " of a skin of " + str(count));
        }
    }
}

// Turns each animation into a clip of channels with flat lists of times and values. Keys are
// limited per channel and also over all clips together, counted per channel, so a sampler shared
// by two channels counts twice.
void readClips(const Reader& r, Model& m) {
    const auto& g = r.g;
    if (g.animations.size() > r.limits.clips)
        refuse(r.path + ": " + str(g.animations.size()) + " clips, more than " + str(r.limits.clips));
    // Channels have node numbers of 0 or more, so a negative result here matches none of them and
    // the clips get no root movement.
    const int rootNode = m.findNode("Root");
    size_t totalKeys = 0;
    for (size_t ai = 0; ai < g.animations.size(); ++ai) {
        const tinygltf::Animation& ga = g.animations[ai];
        const std::string what = r.path + ": clip " + str(ai) + " \"" + ga.name + "\"";
        if (ga.channels.size() > r.limits.channels)
            refuse(what + ": " + str(ga.channels.size()) + " channels, more than " + str(r.limits.channels));
        platform::ModelClip clip;
        clip.name = ga.name;
        for (size_t ci = 0; ci < ga.channels.size(); ++ci) {
            const tinygltf::AnimationChannel& gc = ga.channels[ci];
            const std::string cw = what + " channel " + str(ci);
            platform::ModelChannel ch;
            if (gc.target_path == "translation")
                ch.path = platform::ModelChannel::Path::Translation;
            else if (gc.target_path == "rotation")
                ch.path = platform::ModelChannel::Path::Rotation;
            else if (gc.target_path == "scale")
                ch.path = platform::ModelChannel::Path::Scale;
            else if (gc.target_path == "weights")
                continue;  // morph targets are not read
            else
                refuse(cw + ": unknown target \"" + gc.target_path + "\"");
            if (gc.target_node < 0 || static_cast<size_t>(gc.target_node) >= m.nodes.size())
                refuse(cw + ": node " + std::to_string(gc.target_node) + " is out of range");
            ch.node = gc.target_node;
            if (gc.sampler < 0 || static_cast<size_t>(gc.sampler) >= ga.samplers.size())
                refuse(cw + ": sampler " + std::to_string(gc.sampler) + " is out of range");
            const tinygltf::AnimationSampler& s = ga.samplers[gc.sampler];
            int perKey = 1;  // CUBICSPLINE stores in-tangent, value, out-tangent: the value is kept
            // LINEAR, an empty name and CUBICSPLINE all leave the interpolation that ModelChannel
            // starts with; the tangents of a spline are dropped.
            if (s.interpolation == "STEP")
                ch.interpolation = platform::ModelChannel::Interpolation::Step;
            else if (s.interpolation == "CUBICSPLINE")
                perKey = 3;
            else if (s.interpolation != "LINEAR" && !s.interpolation.empty())
                refuse(cw + ": unknown interpolation \"" + s.interpolation + "\"");
            const auto times =
                r.view(s.input, cw + " times", TINYGLTF_TYPE_SCALAR, Reader::kFloat, r.limits.keys);
            // Later lines take the last time and the first value, which need at least one key.
            if (times.count == 0) refuse(cw + ": no keys");
            totalKeys += times.count;
            if (totalKeys > r.limits.totalKeys)
                refuse(what + ": more than " + str(r.limits.totalKeys) + " keys in all");
            const bool rot = ch.path == platform::ModelChannel::Path::Rotation;
            const int width = rot ? 4 : 3;
            // The room is three times the key limit because a CUBICSPLINE sampler has three
            // entries per key; the exact count is tested next.
            const auto values =
                r.view(s.output, cw + " values", rot ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3,
                       Reader::kFloat, r.limits.keys * 3);
            if (values.count != times.count * perKey)
                refuse(cw + ": " + str(values.count) + " values for " + str(times.count) + " keys");
            ch.times.resize(times.count);
            for (size_t k = 0; k < times.count; ++k) {
                const float t = float(times.get(k, 0));
                // Equal neighbouring times pass, as only a step backwards is refused, so a span of
                // length 0 between two keys can occur in a stored channel.
                if (!std::isfinite(t) || t < 0.0f || (k > 0 && t < ch.times[k - 1]))
                    refuse(cw + ": key times must be finite, >= 0 and increasing");
                ch.times[k] = t;
            }
            ch.values.resize(times.count * width);
            for (size_t k = 0; k < times.count; ++k)
                for (int c = 0; c < width; ++c) {
                    // For CUBICSPLINE the middle entry of each three is the value: with 2 keys and
                    // 6 entries, key 1 reads entry 1 * 3 + 1 = 4. Otherwise entry k belongs to key
                    // k.
                    const float v = float(values.get(k * perKey + (perKey == 3 ? 1 : 0), c));
                    if (!std::isfinite(v)) refuse(cw + ": a value that is not a finite number");
                    ch.values[k * width + c] = v;
                }
            // The times never step back, so the last is the largest; the clip lasts as long as its
            // longest channel.
            clip.duration = std::max(clip.duration, ch.times.back());
            if (ch.node == rootNode && ch.path == platform::ModelChannel::Path::Translation) {
                clip.rootNode = rootNode;
                // How far the root moves along z from its first key to its last. With 3 keys the
                // list has 9 numbers, so this is values[8] - values[2]; z going 0, 0.8, 1.6 gives
                // 1.6. It must be read before the channel is moved away below.
                clip.rootDistance = ch.values[(times.count - 1) * 3 + 2] - ch.values[2];
            }
            clip.channels.push_back(std::move(ch));
        }
        m.clips.push_back(std::move(clip));
    }
}

// Handed to the file callbacks as their user pointer. loadModelBytes keeps it on its stack while
// the loader runs.
struct Folder {
    std::string dir;
    size_t maxBytes;
};

// The file system the glTF reader sees: only plain names of regular files in the model's own
// folder, read under the size limit.
bool inFolder(const std::string& file, const Folder& f) {
    if (file.size() <= f.dir.size() + 1 || file.compare(0, f.dir.size(), f.dir) != 0) return false;
    // For the folder "models", "models/a.bin" leaves "a.bin" and is accepted, while
    // "models/sub/a.bin" and "models/../a.bin" leave a "/" in the rest and are refused.
    const std::string rest = file.substr(f.dir.size() + 1);
    return !rest.empty() && rest.find('/') == std::string::npos && rest != "." && rest != "..";
}
bool fsExists(const std::string& file, void* user) {
    // With an error code the query gives false on failure instead of throwing into the reader.
    std::error_code ec;
    return inFolder(file, *static_cast<Folder*>(user)) && fs::is_regular_file(file, ec);
}
std::string fsExpand(const std::string& file, void*) {
    // The name goes back unchanged, so "~" or variables in it are not expanded.
    return file;
}
bool fsRead(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* user) {
    const Folder& f = *static_cast<Folder*>(user);
    if (!inFolder(file, f)) {
        if (err) *err += "\"" + file + "\" is not a file beside the model";
        return false;
    }
    // The reader expects a false result and a message, so an exception from the read is turned
    // into these here; loadModelBytes then puts the message into its refusal.
    try {
        const std::string bytes = readRegularFile(file, f.maxBytes);
        out->assign(bytes.begin(), bytes.end());
        return true;
    } catch (const std::exception& e) {
        if (err) *err += e.what();
        return false;
    }
}
bool fsWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are never written";
    return false;
}

// Decodes one picture to 8-bit RGBA for tinygltf, in two steps: the header is read first for the
// size, and the pixels only once that is within the limit. A false result makes the load fail with
// the message added to err.
bool decodeImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void* user) {
    const ModelLimits& limits = *static_cast<const ModelLimits*>(user);
    int w = 0, h = 0, comp = 0;
    if (size <= 0 || !stbi_info_from_memory(bytes, size, &w, &h, &comp)) {
        if (err) *err += "picture " + std::to_string(index) + " is not a picture that can be read";
        return false;
    }
    // Must come before the decoding below, because a small compressed file can announce a huge
    // picture and the pixel memory follows the announced size.
    if (w <= 0 || h <= 0 || w > limits.imageSide || h > limits.imageSide) {
        if (err)
            *err += "picture " + std::to_string(index) + " is " + std::to_string(w) + "x" +
                    std::to_string(h) + ", larger than " + std::to_string(limits.imageSide) + " a side";
        return false;
    }
    // The last argument asks for 4 channels whatever the file has, while comp receives the file's
    // own number. That is why component is set to 4 below and not to comp: a 2x2 picture with 3
    // channels still yields 2 * 2 * 4 = 16 bytes.
    unsigned char* pixels = stbi_load_from_memory(bytes, size, &w, &h, &comp, 4);
    if (!pixels) {
        if (err) *err += "picture " + std::to_string(index) + " could not be decoded";
        return false;
    }
    image->width = w;
    image->height = h;
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    // stb_image allocated the pixels, so they go back through its own function once they are
    // copied.
    stbi_image_free(pixels);
    return true;
}

}  // namespace

// Parses and checks a model held in memory; path serves for messages and to find the folder of
// files it refers to. On refusal ModelRefused is thrown and out is left as it was.
void loadModelBytes(const std::string& path, const std::string& bytes, bool binary, Model& out,
                    const ModelLimits& limits) {
    if (bytes.size() > limits.fileBytes) refuse(path + ": larger than " + str(limits.fileBytes) + " bytes");
    // The loader takes the length as an unsigned int, and a longer input would be cut by the casts
    // below.
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) refuse(path + ": too large");
    tinygltf::TinyGLTF loader;
    // For "models/a.glb" this gives "models". A bare "a.glb" has no parent, so "." is put in its
    // place. The same text is passed to the loader as base folder, which it puts before the names
    // of files, and inFolder compares against exactly that prefix.
    Folder folder{fs::path(path).parent_path().string(), limits.fileBytes};
    if (folder.dir.empty()) folder.dir = ".";
    loader.SetFsCallbacks({fsExists, fsExpand, fsRead, fsWrite, &folder});
    // The const is cast away only to fit the callback's void pointer; decodeImage turns it back
    // into a const reference.
    loader.SetImageLoader(decodeImage, const_cast<ModelLimits*>(&limits));
    tinygltf::Model g;
    std::string err, warn;
    bool ok = false;
    try {
        if (binary)
            ok = loader.LoadBinaryFromMemory(&g, &err, &warn,
                                             reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<unsigned int>(bytes.size()), folder.dir);
        else
            ok = loader.LoadASCIIFromString(&g, &err, &warn, bytes.data(),
                                            static_cast<unsigned int>(bytes.size()), folder.dir);
    } catch (const std::exception& e) {
        // This throw leaves the function, as a handler's own exception is not caught by the same
        // try block.
        refuse(path + ": " + e.what());
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        refuse(path + ": " + (err.empty() ? std::string("not a glTF file") : err));
    }
    // Filled apart from out so that a refusal halfway loses only this local. What the steps keep
    // is copied out of g, so the result does not depend on g once this function ends.
    Model m;
    const Reader r{path, limits, g};
    readNodes(r, m);
    readMeshes(r, m);
    readMaterials(r, m);
    readSkins(r, m);
    readClips(r, m);
    out.nodes = std::move(m.nodes);
    out.roots = std::move(m.roots);
    out.meshes = std::move(m.meshes);
    out.materials = std::move(m.materials);
    out.images = std::move(m.images);
    out.skins = std::move(m.skins);
    out.clips = std::move(m.clips);
}

// Loads a model from disk under the size limit; a failed read is reported as ModelRefused like bad
// content, so callers have one kind of error to handle.
void loadModelFile(const std::string& path, Model& out, const ModelLimits& limits) {
    std::string bytes;
    try {
        bytes = readRegularFile(path, limits.fileBytes);
    } catch (const std::exception& e) {
        refuse(path + ": " + e.what());
    }
    // The form is told by the content and not by the file's extension: a binary glTF begins with
    // the four letters "glTF". Anything else, an empty file included, goes to the text reader,
    // which refuses it if it is not glTF.
    const bool binary = bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0;
    loadModelBytes(path, bytes, binary, out, limits);
}

}  // namespace engine
