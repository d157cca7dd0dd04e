// Reading glTF files: a small model built here loads with its tree, mesh, skin and clip; files a
// hostile or careless maker could give are refused with the file and the reason.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Content.h"
#include "engine/render/ModelFile.h"
#include "platform/render/Model.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using nlohmann::json;
using platform::Model;

namespace {

// The binary part: 3 positions, 3 u16 indices (+2 padding), 2 key times, 2 translations, one
// inverse bind matrix per joint (2), joints (u8 x4) and weights (float x4) of the 3 vertices.
std::string binary(const std::vector<uint16_t>& indices = {0, 1, 2}) {
    // Offsets in the trailing comments are what document() states again in its buffer views, so a
    // change of size or order here must be made there too.
    std::string b;
    // Copies the float's bytes in host order. glTF stores numbers little-endian, so the fixture
    // relies on a little-endian host.
    auto f = [&](float v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) f(v);  // 0: 36 bytes
    // Three indices take 6 bytes. A caller passing its own list must keep to three, or the key
    // times and all that follows move away from their offsets.
    for (uint16_t i : indices) b.append(reinterpret_cast<const char*>(&i), 2);
    // Brings 36 + 6 = 42 up to 44, because float accessors must start at a multiple of 4.
    b.append(2, '\0');                                     // 36: 8 bytes
    for (float v : {0.f, 1.f}) f(v);                       // 44: 8 bytes
    // Two VEC3 values, (0, 0, 0) at time 0 and (0, 0, 2.5) at time 1.
    for (float v : {0.f, 0.f, 0.f, 0.f, 0.f, 2.5f}) f(v);  // 52: 24 bytes
    // Two identity matrices: 2 x 16 floats x 4 bytes = 128.
    for (int j = 0; j < 2; ++j)                            // 76: 128 bytes
        for (float v : {1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f}) f(v);
    // The first joint of vertices 0, 1 and 2 is 0, 1, 0, so vertex 1 alone needs a second joint in
    // the skin. The case with a one-joint skin depends on this.
    for (int v = 0; v < 3; ++v) b.append({char(v % 2), 0, 0, 0});  // 204: 12 bytes
    // The whole weight lies on the first of the four joints, so the weights of each vertex add up
    // to 1.
    for (int v = 0; v < 3; ++v)                                    // 216: 48 bytes
        for (float w : {1.f, 0.f, 0.f, 0.f}) f(w);
    return b;  // 264 bytes
}

// Parses a fresh valid model on each call, so a test can edit its copy without touching another's.
// Accessor n reads buffer view n, and the views repeat the layout of binary(). Nodes 0 and 2 are
// scene roots and node 1 hangs under node 0; the edits below count on these numbers.
json document() {
    return json::parse(R"({
      "asset": {"version": "2.0"},
      "scene": 0, "scenes": [{"nodes": [0, 2]}],
      "nodes": [
        {"name": "Root", "children": [1], "translation": [0, 0, 0]},
        {"name": "Hips", "translation": [0, 1, 0]},
        {"name": "Body", "mesh": 0, "skin": 0}
      ],
      "meshes": [{"name": "Body", "primitives": [{
        "attributes": {"POSITION": 0, "JOINTS_0": 5, "WEIGHTS_0": 6}, "indices": 1, "material": 0}]}],
      "materials": [{"name": "Paint", "pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]},
                     "emissiveFactor": [0, 0, 0]}],
      "skins": [{"joints": [0, 1], "inverseBindMatrices": 4}],
      "animations": [{"name": "walk",
        "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}}],
        "samplers": [{"input": 2, "output": 3, "interpolation": "LINEAR"}]}],
      "accessors": [
        {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
        {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
        {"bufferView": 2, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
        {"bufferView": 3, "componentType": 5126, "count": 2, "type": "VEC3"},
        {"bufferView": 4, "componentType": 5126, "count": 2, "type": "MAT4"},
        {"bufferView": 5, "componentType": 5121, "count": 3, "type": "VEC4"},
        {"bufferView": 6, "componentType": 5126, "count": 3, "type": "VEC4"}
      ],
      "bufferViews": [
        {"buffer": 0, "byteOffset": 0, "byteLength": 36},
        {"buffer": 0, "byteOffset": 36, "byteLength": 6},
        {"buffer": 0, "byteOffset": 44, "byteLength": 8},
        {"buffer": 0, "byteOffset": 52, "byteLength": 24},
        {"buffer": 0, "byteOffset": 76, "byteLength": 128},
        {"buffer": 0, "byteOffset": 204, "byteLength": 12},
        {"buffer": 0, "byteOffset": 216, "byteLength": 48}
      ],
      "buffers": [{"byteLength": 264}]
    })");
}

// Packs the JSON and the binary part as a GLB container: a 12-byte header, then two chunks, each
// with an 8-byte header of length and type. Nothing is checked here, so a broken document is
// packed as readily as a good one.
std::string glb(const json& doc, const std::string& bin) {
    // Chunks must end on a multiple of 4. The JSON is filled up with spaces, which a parser skips;
    // the binary part is filled up with zeros.
    std::string text = doc.dump();
    while (text.size() % 4) text += ' ';
    std::string b = bin;
    while (b.size() % 4) b += '\0';
    std::string out = "glTF";
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    u32(2);
    // The total counts the header, both chunk headers and the padded chunks, so it can only be
    // worked out after the padding.
    u32(uint32_t(12 + 8 + text.size() + 8 + b.size()));
    u32(uint32_t(text.size()));
    out += "JSON" + text;
    u32(uint32_t(b.size()));
    // The length is given because the chunk type ends in a zero byte; appending the bare literal
    // would stop there and write three bytes instead of four.
    out.append("BIN\0", 4);
    return out + b;
}

// A PNG header claiming a picture of w x h (the pixels never come: the size is refused first).
std::string pngHeader(uint32_t w, uint32_t h) {
    std::string p = "\x89PNG\r\n\x1a\n";
    // PNG numbers are big-endian, unlike those of GLB: 5000 is 0x1388 and comes out as 00 00 13
    // 88.
    auto be = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) p += char((v >> s) & 0xff);
    };
    // Length of the IHDR data alone: 4 for the width, 4 for the height and the 5 bytes after them.
    // The type and the checksum are not counted.
    be(13);
    p += "IHDR";
    be(w);
    be(h);
    // The explicit length keeps the three zero bytes, which would otherwise end the string after
    // two.
    p += std::string("\x08\x06\x00\x00\x00", 5);
    be(0);  // the checksum is not what is refused
    return p;
}

// Loads from memory as a binary file. The path is the name that a refusal's message has to start
// with.
void loadGlb(const std::string& bytes, Model& m, const engine::ModelLimits& limits = {}) {
    engine::loadModelBytes("/models/test.glb", bytes, true, m, limits);
}

}  // namespace

TEST(ModelFile, ASmallModelLoadsWhole) {
    Model m;
    loadGlb(glb(document(), binary()), m);
    // An ASSERT, as the lines below index into the list and would read past its end if nodes were
    // missing.
    ASSERT_EQ(m.nodes.size(), 3u);
    EXPECT_EQ(m.nodes[1].name, "Hips");
    // The file lists only children; the parent is derived from node 0 naming node 1.
    EXPECT_EQ(m.nodes[1].parent, 0);
    EXPECT_EQ(m.roots, (std::vector<int>{0, 2}));
    EXPECT_FLOAT_EQ(m.nodes[1].translation.y, 1.0f);
    ASSERT_EQ(m.meshes.size(), 1u);
    const auto& p = m.meshes[0].primitives.at(0);
    // The file's 16-bit indices arrive widened to 32 bits.
    EXPECT_EQ(p.indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_TRUE(p.skinned);
    EXPECT_EQ(p.vertices[1].joints[0], 1);
    EXPECT_FLOAT_EQ(p.vertices[1].weights[0], 1.0f);
    // No normals in the file: they are made from the triangle (+z here).
    EXPECT_NEAR(p.vertices[0].normal.z, 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(m.meshes[0].boundsMax.x, 1.0f);
    EXPECT_FLOAT_EQ(m.materials.at(0).baseColor.g, 0.0f);
    ASSERT_EQ(m.skins.size(), 1u);
    EXPECT_EQ(m.skins[0].joints, (std::vector<int>{0, 1}));
    ASSERT_EQ(m.clips.size(), 1u);
    EXPECT_EQ(m.clips[0].name, "walk");
    // The length of the clip is its last key time, here 1.
    EXPECT_FLOAT_EQ(m.clips[0].duration, 1.0f);
    // The clip moves the translation of "Root": root motion over the z between its keys.
    EXPECT_EQ(m.clips[0].rootNode, 0);
    EXPECT_FLOAT_EQ(m.clips[0].rootDistance, 2.5f);
}

TEST(ModelFile, AMatrixIsReadAsItsParts) {
    json d = document();
    // Turned 90 degrees about y, scaled 2, moved to (3, 4, 5).
    d["nodes"][1].erase("translation");
    // glTF matrices are stored column by column: the first column is (0, 0, -2), the last (3, 4,
    // 5). Each of the first three has length 2, which is the scale; divided by it, they leave the
    // rotation. The translation is erased first because a node may not have both a matrix and
    // separate parts.
    d["nodes"][1]["matrix"] = {0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 3, 4, 5, 1};
    Model m;
    loadGlb(glb(d, binary()), m);
    const auto& n = m.nodes[1];
    EXPECT_FLOAT_EQ(n.translation.x, 3.0f);
    EXPECT_FLOAT_EQ(n.translation.z, 5.0f);
    EXPECT_NEAR(n.scale.x, 2.0f, 1e-6);
    EXPECT_NEAR(n.scale.y, 2.0f, 1e-6);
    // The x axis must turn to -z. Reading the matrix by rows would turn it to +z, so the sign
    // settles the order.
    const platform::Vector3 x = n.rotation * platform::Vector3{1, 0, 0};
    EXPECT_NEAR(x.z, -1.0f, 1e-5);
}

TEST(ModelFile, HostileFilesAreRefusedWithTheFileAndTheReason) {
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        const char* reason;
    };
    // Makes a case from one change to the valid model. The closure holds its own copies of the
    // change and the binary part, since it runs long after this call has returned.
    auto edit = [](std::function<void(json&)> f, std::string bin = binary()) {
        return [f, bin] {
            json d = document();
            f(d);
            return glb(d, bin);
        };
    };
    const std::string whole = glb(document(), binary());
    const Case cases[] = {
        {"not a glTF file", [] { return std::string("hello, this is no model"); }, ""},
        {"a file cut short", [whole] { return whole.substr(0, whole.size() / 2); }, ""},
        {"a header cut short", [whole] { return whole.substr(0, 10); }, ""},
        {"a JSON chunk longer than the file",
         [whole] {
             // Byte 12 is the length field of the first chunk, right after the file header. Only
             // that number changes; the total length in the header stays true.
             std::string b = whole;
             const uint32_t huge = 0x7ffffff0;
             std::memcpy(&b[12], &huge, 4);
             return b;
         },
         ""},
        {"an accessor past its buffer view", edit([](json& d) { d["accessors"][0]["count"] = 4; }),
         "runs past its buffer view"},
        {"an accessor offset past its view", edit([](json& d) { d["accessors"][3]["byteOffset"] = 20; }),
         "runs past its buffer view"},
        {"a buffer view past its buffer", edit([](json& d) {
             // 250 + 36 = 286 runs past the 264 bytes of the buffer.
             d["bufferViews"][0]["byteOffset"] = 250;
             d["bufferViews"][0]["byteLength"] = 36;
         }),
         "buffer"},
        {"a stride too small", edit([](json& d) { d["bufferViews"][0]["byteStride"] = 4; }), "stride"},
        {"an accessor of the wrong type", edit([](json& d) { d["accessors"][0]["type"] = "VEC2"; }),
         "wrong element type"},
        {"an accessor out of range", edit([](json& d) { d["meshes"][0]["primitives"][0]["indices"] = 42; }),
         "out of"},
        {"an index out of range", edit([](json&) {}, binary({0, 1, 7})), "index 7 is out of range"},
        {"a part of a triangle", edit([](json& d) { d["accessors"][1]["count"] = 2; }), "whole triangles"},
        {"a child out of range", edit([](json& d) {
             d["nodes"][0]["children"] = {1, 9};
         }),
         "child 9 is out of range"},
        {"a node its own child", edit([](json& d) { d["nodes"][1]["children"] = {1}; }), "own child"},
        {"a cycle in the node tree", edit([](json& d) {
             // Makes the ring 0 -> 1 -> 2 -> 0. Each node has exactly one parent and none is its
             // own child, so neither of those checks can be what refuses it.
             d["nodes"][1]["children"] = {2};
             d["nodes"][2]["children"] = {0};
         }),
         "a cycle in the node tree"},
        {"a node with two parents", edit([](json& d) { d["nodes"][2]["children"] = {1}; }), "two parents"},
        {"a mesh out of range", edit([](json& d) { d["nodes"][2]["mesh"] = 3; }), "mesh 3 is out of range"},
        {"a material out of range", edit([](json& d) { d["meshes"][0]["primitives"][0]["material"] = 5; }),
         "material 5 is out of range"},
        {"a texture out of range", edit([](json& d) {
             d["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 2}};
         }),
         "texture 2 is out of range"},
        {"a joint node out of range", edit([](json& d) {
             // Still two joints for two matrices, so the counts agree and only node 12 is wrong.
             d["skins"][0]["joints"] = {0, 12};
         }),
         "joint node 12 is out of range"},
        {"a vertex naming a joint the skin lacks", edit([](json& d) {
             // Replaces the whole skin, dropping its inverse bind matrices, so that no mismatch in
             // their count gets in ahead of the joint that vertex 1 names.
             d["skins"][0] = {{"joints", {0}}};
         }),
         "names joint 1 of a skin of 1"},
        {"inverse bind matrices fewer than joints", edit([](json& d) {
             // Node 2 exists, so the joints themselves are valid; the third just has no matrix.
             d["skins"][0]["joints"] = {0, 1, 2};
         }),
         "2 inverse bind matrices for 3 joints"},
        {"a skinned mesh without a skin", edit([](json& d) { d["nodes"][2].erase("skin"); }),
         "without a skin"},
        {"a clip's node out of range",
         edit([](json& d) { d["animations"][0]["channels"][0]["target"]["node"] = 7; }),
         "node 7 is out of range"},
        {"a clip's sampler out of range",
         edit([](json& d) { d["animations"][0]["channels"][0]["sampler"] = 3; }),
         "sampler 3 is out of range"},
        {"a clip with fewer values than keys", edit([](json& d) { d["accessors"][3]["count"] = 1; }),
         "1 values for 2 keys"},
        {"key times going back",
         [] {
             std::string bin = binary();
             const float back[2] = {1.0f, 0.5f};
             // Overwrites the two key times, which binary() puts at byte 44.
             std::memcpy(&bin[44], back, 8);
             json d = document();
             // Keeps the accessor's stated minimum true to the new times, leaving their order as
             // the only thing wrong.
             d["accessors"][2]["min"] = {0.5};
             return glb(d, bin);
         },
         "increasing"},
        {"a base colour past 1", edit([](json& d) {
             d["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"] = {4, 0, 0, 1};
         }),
         "between 0 and 1"},
        {"absurd counts: a billion positions", edit([](json& d) { d["accessors"][0]["count"] = 1000000000; }),
         "more than"},
        {"absurd counts: too many nodes", edit([](json& d) {
             // 3 nodes + 600 = 603.
             for (int i = 0; i < 600; ++i) d["nodes"].push_back({{"name", "n" + std::to_string(i)}});
         }),
         "603 nodes, more than 512"},
        {"absurd counts: too many clips", edit([](json& d) {
             // Copies of the valid clip, 1 + 70 = 71, so nothing but the count is at fault.
             for (int i = 0; i < 70; ++i) d["animations"].push_back(d["animations"][0]);
         }),
         "71 clips, more than 64"},
        {"a picture absurdly large",
         [] {
             json d = document();
             std::string bin = binary();
             const std::string png = pngHeader(5000, 3000);
             // Becomes buffer view 7, after the existing 0 to 6. It has to be added before the
             // picture is appended, while the size of the binary part is still the picture's
             // offset, 264.
             d["bufferViews"].push_back(
                 {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", png.size()}});
             bin += png;
             // Without the longer buffer the new view would run past its end and be refused for
             // that instead.
             d["buffers"][0]["byteLength"] = bin.size();
             d["images"] = {{{"bufferView", 7}, {"mimeType", "image/png"}}};
             // No material uses this texture; the picture is expected to be refused all the same.
             d["textures"] = {{{"source", 0}}};
             return glb(d, bin);
         },
         "larger than 2048 a side"},
        {"a buffer file outside the model's folder",
         [] {
             json d = document();
             d["buffers"][0]["uri"] = "../../etc/passwd";
             // Plain JSON text, not a container, so the loop below hands it over as a text file.
             return d.dump();
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m;
        // Built outside the try, so that trouble in making the bytes is not taken for a refusal.
        const std::string bytes = c.bytes();
        // Chooses the format by the first four bytes: the files cut short still count as binary,
        // while the greeting is read as JSON.
        const bool binaryFile = bytes.compare(0, 4, "glTF") == 0;
        try {
            engine::loadModelBytes("/models/test.glb", bytes, binaryFile, m);
            // Records the failure without leaving the loop, so the remaining cases still run. An
            // exception of another type is not caught here and fails the test.
            ADD_FAILURE() << "taken";
        } catch (const engine::ModelRefused& e) {
            const std::string msg = e.what();
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix.
            EXPECT_EQ(msg.rfind("/models/test.glb: ", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
            EXPECT_GT(msg.size(), std::strlen("/models/test.glb: ")) << "a reason is given";
        }
    }
}

TEST(ModelFile, LimitsComeFromTheCaller) {
    engine::ModelLimits tight;
    // One less than the model's three vertices.
    tight.vertices = 2;
    Model m;
    try {
        loadGlb(glb(document(), binary()), m, tight);
        ADD_FAILURE() << "taken";
    } catch (const engine::ModelRefused& e) {
        EXPECT_NE(std::string(e.what()).find("3 elements, more than 2"), std::string::npos) << e.what();
    }
    // Back to the defaults, so that the second refusal comes from the keys: the clip has 2 and
    // only 1 is allowed.
    tight = {};
    tight.keys = 1;
    EXPECT_THROW(loadGlb(glb(document(), binary()), m, tight), engine::ModelRefused);
}

TEST(ModelFile, AGltfWithItsBufferBesideItLoadsAndFilesAreRefusedAtTheirName) {
    testing_support::TempDir dir;
    json d = document();
    d["buffers"][0]["uri"] = "test.bin";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before it is loaded.
    std::ofstream(dir.file("test.gltf")) << d.dump();
    std::ofstream(dir.file("test.bin"), std::ios::binary) << binary();
    Model m;
    engine::loadModelFile(dir.file("test.gltf"), m);
    EXPECT_EQ(m.clips.size(), 1u);
    // A folder and a missing file are refused with their path.
    for (const std::string& path : {dir.path(), dir.file("missing.glb")}) {
        try {
            engine::loadModelFile(path, m);
            ADD_FAILURE() << path;
        } catch (const engine::ModelRefused& e) {
            EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
        }
    }
}

TEST(ModelFile, ContentNamesTheModelWhoseFileIsRefused) {
    testing_support::TempDir dir;
    std::ofstream(dir.file("assets.yaml")) << "models:\n  - {name: broken, file: broken.glb}\n"
                                              "  - {name: absent, file: absent.glb}\n";
    std::filesystem::create_directories(dir.file("models"));
    // Starts with the right four bytes but holds no valid container after them. No file at all is
    // written for the other model, absent.glb.
    std::ofstream(dir.file("models/broken.glb")) << "glTF but not really";
    // Loading the content has to succeed despite both bad models; the refusal is expected only
    // when a model is asked for.
    auto content = engine::Content::load(dir.path());
    content->setModelFolders({dir.file("models")});
    const auto& type = *platform::Registry::instance().find("Model");
    struct Case {
        const char* name;
        const char* says;
    };
    // A file that is found but refused is reported under the model's name, one that is not found
    // under its file name.
    for (const Case& c : {Case{"broken", "model \"broken\": "}, Case{"absent", "no file absent.glb in "}}) {
        try {
            content->findAsset(c.name, type);
            ADD_FAILURE() << c.name;
        } catch (const engine::ModelRefused& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}
