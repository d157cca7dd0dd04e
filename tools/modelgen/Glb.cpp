/*
 * Turns a model held as plain vectors into the bytes of a binary glTF file, and raw pixels into
 * PNG bytes. The add methods hand out vector indexes, and nodes, meshes, skins and clips refer to
 * each other by these, so entries must keep their places once added. The writer goes through the
 * finished model once, copying numeric data into one growing binary buffer while the JSON beside
 * it records where each piece lies. Since the JSON states the buffer's final length, it is turned
 * into text only after the last piece is copied.
 */
#include "Glb.h"

#include <cstring>
#include <nlohmann/json.hpp>

namespace modelgen {

using nlohmann::json;

// The reference points into the primitives vector, so a later call that adds a material can move
// the storage and leave it dangling. Fetch it again after such a call.
Primitive& Mesh::with(int material) {
    for (Primitive& p : primitives)
        if (p.material == material) return p;
    primitives.emplace_back().material = material;
    return primitives.back();
}

int Model::addNode(Node n) {
    nodes.push_back(std::move(n));
    return static_cast<int>(nodes.size()) - 1;
}

int Model::addMesh(Mesh m) {
    meshes.push_back(std::move(m));
    return static_cast<int>(meshes.size()) - 1;
}

// The name alone is the key: a second material with a known name is dropped, whatever its colour,
// and the first one's index comes back.
int Model::addMaterial(Material m) {
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i].name == m.name) return static_cast<int>(i);
    materials.push_back(std::move(m));
    return static_cast<int>(materials.size()) - 1;
}

// The first match wins when names repeat; -1 means no such node.
int Model::findNode(const std::string& name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// Adds up translations from the node to its root, so a node at (0, 1, 0) under a parent at (0, 2,
// 0) gives (0, 3, 0). The walk ends at parent -1, so the parent links must not form a circle.
Vector3 Model::restPosition(int node) const {
    Vector3 p;
    for (int n = node; n >= 0; n = nodes[n].parent) p = p + nodes[n].translation;
    return p;
}

namespace {

// Gathers the binary buffer with its views and accessors; the returned indexes are positions in
// those JSON arrays.
struct Writer {
    std::vector<uint8_t> bin;
    json views = json::array(), accessors = json::array();

    // Pads to a multiple of 4 first, because glTF wants floats and 32-bit indices aligned: with 10
    // bytes present, two zeros go in and the view starts at 12. The padding belongs to no view's
    // length.
    int view(const void* data, size_t bytes) {
        while (bin.size() % 4) bin.push_back(0);
        const size_t at = bin.size();
        bin.resize(at + bytes);
        std::memcpy(bin.data() + at, data, bytes);
        views.push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", bytes}});
        return static_cast<int>(views.size()) - 1;
    }
    // Each accessor gets a view of its own, so it needs no offset inside it. The count is in
    // elements, not bytes, and extra carries the bounds where glTF asks for them.
    int accessor(const void* data, size_t count, size_t elementBytes, int componentType, const char* type,
                 json extra = json::object()) {
        json a = {{"bufferView", view(data, count * elementBytes)},
                  {"componentType", componentType},
                  {"count", count},
                  {"type", type}};
        a.update(extra);
        accessors.push_back(a);
        return static_cast<int>(accessors.size()) - 1;
    }
};

constexpr int kFloat = 5126, kUByte = 5121, kUInt = 5125;

}  // namespace

std::string writeGlb(const Model& m) {
    Writer w;
    json doc = {{"asset", {{"version", "2.0"}, {"generator", "streetline modelgen"}}}};
    json meshes = json::array();
    for (const Mesh& mesh : m.meshes) {
        json prims = json::array();
        for (const Primitive& p : mesh.primitives) {
            if (p.positions.empty()) continue;
            // glTF requires the bounds on positions; starting from the first vertex is possible
            // because empty primitives were skipped above.
            Vector3 lo = p.positions[0], hi = p.positions[0];
            for (const Vector3& v : p.positions) {
                lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
                hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
            }
            json attrs;
            // The vectors are copied as raw memory, so Vector3 has to be exactly three packed
            // floats, 12 bytes. Normals and uvs need one entry for each position.
            attrs["POSITION"] = w.accessor(p.positions.data(), p.positions.size(), 12, kFloat, "VEC3",
                                           {{"min", {lo.x, lo.y, lo.z}}, {"max", {hi.x, hi.y, hi.z}}});
            attrs["NORMAL"] = w.accessor(p.normals.data(), p.normals.size(), 12, kFloat, "VEC3");
            attrs["TEXCOORD_0"] = w.accessor(p.uvs.data(), p.uvs.size(), 8, kFloat, "VEC2");
            if (!p.joints.empty()) {
                attrs["JOINTS_0"] = w.accessor(p.joints.data(), p.joints.size(), 4, kUByte, "VEC4");
                attrs["WEIGHTS_0"] = w.accessor(p.weights.data(), p.weights.size(), 16, kFloat, "VEC4");
            }
            prims.push_back({{"attributes", attrs},
                             {"indices", w.accessor(p.indices.data(), p.indices.size(), 4, kUInt, "SCALAR")},
                             {"material", p.material},
                             {"mode", 4}});
        }
        meshes.push_back({{"name", mesh.name}, {"primitives", prims}});
    }
    json nodes = json::array();
    // The model stores parents but glTF stores children, so the links are turned round in a full
    // pass before any node is written.
    std::vector<std::vector<int>> children(m.nodes.size());
    json scene = json::array();
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        if (m.nodes[i].parent >= 0)
            children[m.nodes[i].parent].push_back(static_cast<int>(i));
        else
            scene.push_back(i);
    }
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        const Node& n = m.nodes[i];
        json j = {{"name", n.name}};
        if (n.translation.x != 0 || n.translation.y != 0 || n.translation.z != 0)
            j["translation"] = {n.translation.x, n.translation.y, n.translation.z};
        // A unit quaternion with x, y and z at 0 is no rotation, which is glTF's default and can
        // be left out.
        if (n.rotation.x != 0 || n.rotation.y != 0 || n.rotation.z != 0)
            j["rotation"] = {n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w};
        if (n.scale.x != 1 || n.scale.y != 1 || n.scale.z != 1)
            j["scale"] = {n.scale.x, n.scale.y, n.scale.z};
        if (n.mesh >= 0) j["mesh"] = n.mesh;
        if (n.skin >= 0) j["skin"] = n.skin;
        if (!children[i].empty()) j["children"] = children[i];
        nodes.push_back(j);
    }
    json materials = json::array();
    for (const Material& mat : m.materials) {
        json pbr = {{"baseColorFactor", mat.color},
                    {"metallicFactor", mat.metallic},
                    {"roughnessFactor", mat.roughness}};
        // This field takes a texture index; the image index fits because one texture is written
        // below for each image, in the same order.
        if (mat.image >= 0) pbr["baseColorTexture"] = {{"index", mat.image}};
        json j = {{"name", mat.name}, {"pbrMetallicRoughness", pbr}};
        if (mat.emissive[0] > 0 || mat.emissive[1] > 0 || mat.emissive[2] > 0)
            j["emissiveFactor"] = mat.emissive;
        materials.push_back(j);
    }
    json images = json::array(), textures = json::array();
    for (size_t i = 0; i < m.images.size(); ++i) {
        images.push_back({{"name", m.images[i].name},
                          {"mimeType", "image/png"},
                          {"bufferView", w.view(m.images[i].png.data(), m.images[i].png.size())}});
        textures.push_back({{"source", i}, {"sampler", 0}});
    }
    json skins = json::array();
    for (const Skin& s : m.skins)
        skins.push_back({{"joints", s.joints},
                         {"inverseBindMatrices",
                          w.accessor(s.inverseBind.data(), s.inverseBind.size(), 64, kFloat, "MAT4")}});
    json animations = json::array();
    for (const Clip& c : m.clips) {
        json channels = json::array(), samplers = json::array();
        for (const Channel& ch : c.channels) {
            const bool rot = ch.path == Channel::Path::Rotation;
            // Needs at least one key, and times in ascending order, since the first and last are
            // given as the bounds.
            const int in = w.accessor(ch.times.data(), ch.times.size(), 4, kFloat, "SCALAR",
                                      {{"min", {ch.times.front()}}, {"max", {ch.times.back()}}});
            // The key count comes from the times, so the values must match it: 10 rotation keys
            // read 40 floats.
            const int out =
                w.accessor(ch.values.data(), ch.times.size(), rot ? 16 : 12, kFloat, rot ? "VEC4" : "VEC3");
            samplers.push_back({{"input", in}, {"output", out}, {"interpolation", "LINEAR"}});
            // Sampler indexes are local to their animation, and this is the one just added.
            channels.push_back({{"sampler", samplers.size() - 1},
                                {"target", {{"node", ch.node}, {"path", rot ? "rotation" : "translation"}}}});
        }
        animations.push_back({{"name", c.name}, {"channels", channels}, {"samplers", samplers}});
    }
    while (w.bin.size() % 4) w.bin.push_back(0);
    doc["scene"] = 0;
    doc["scenes"] = json::array({{{"nodes", scene}}});
    doc["nodes"] = nodes;
    if (!meshes.empty()) doc["meshes"] = meshes;
    if (!materials.empty()) doc["materials"] = materials;
    if (!images.empty()) {
        doc["images"] = images;
        doc["textures"] = textures;
        doc["samplers"] =
            json::array({{{"magFilter", 9729}, {"minFilter", 9987}, {"wrapS", 10497}, {"wrapT", 10497}}});
    }
    if (!skins.empty()) doc["skins"] = skins;
    if (!animations.empty()) doc["animations"] = animations;
    doc["accessors"] = w.accessors;
    doc["bufferViews"] = w.views;
    doc["buffers"] = json::array({{{"byteLength", w.bin.size()}}});
    std::string text = doc.dump();
    while (text.size() % 4) text.push_back(' ');

    std::string out;
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    // 28 is the 12-byte file header plus two 8-byte chunk headers.
    out.reserve(28 + text.size() + w.bin.size());
    out += "glTF";
    u32(2);
    // The total covers headers too: 100 bytes of text and 40 of binary give 168.
    u32(static_cast<uint32_t>(12 + 8 + text.size() + 8 + w.bin.size()));
    u32(static_cast<uint32_t>(text.size()));
    out += "JSON";
    out += text;
    u32(static_cast<uint32_t>(w.bin.size()));
    // The explicit length keeps the zero byte, which appending as a C string would lose.
    out.append("BIN\0", 4);
    out.append(reinterpret_cast<const char*>(w.bin.data()), w.bin.size());
    return out;
}

namespace {
uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // The subtraction gives all ones when the low bit is set and 0 otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
}  // namespace

std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> raw;  // each row: filter byte 0, then the pixels
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + size_t(y) * width * 4, rgba.begin() + size_t(y + 1) * width * 4);
    }
    std::vector<uint8_t> z = {0x78, 0x01};  // zlib stream of stored deflate blocks
    // The test for 0 lets empty input still produce one final block.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        // A stored block's length has 16 bits, so 70000 bytes become blocks of 65535 and 4465, the
        // second marked last.
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n >= raw.size();
        z.push_back(last ? 1 : 0);
        // Length, then its complement, low byte first: 4465 is written as 71 11 8E EE in hex.
        z.push_back(n & 0xff);
        z.push_back(n >> 8);
        z.push_back(~n & 0xff);
        z.push_back((~n >> 8) & 0xff);
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
        if (last) break;
    }
    // The Adler-32 checksum runs over the unpacked rows, not the blocks, and is stored high byte
    // first.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    const uint32_t adler = (b << 16) | a;
    for (int s = 24; s >= 0; s -= 8) z.push_back((adler >> s) & 0xff);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The length counts the data alone, while the checksum also covers the type, hence the joined
    // body.
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        const uint32_t n = static_cast<uint32_t>(data.size());
        for (int s = 24; s >= 0; s -= 8) png.push_back((n >> s) & 0xff);
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        const uint32_t c = crc32(body.data(), body.size());
        for (int s = 24; s >= 0; s -= 8) png.push_back((c >> s) & 0xff);
    };
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {uint32_t(width), uint32_t(height)})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back((v >> s) & 0xff);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", {});
    return png;
}

}  // namespace modelgen
