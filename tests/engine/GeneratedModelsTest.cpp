// The game's own models as the build makes them and the content lists them: each one loads, and
// each kind carries the nodes, skin, clips and lights the rest of the game relies on.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/Content.h"
#include "engine/yaml/Yaml.h"
#include "platform/render/Model.h"
#include "support/TestWorld.h"

using platform::Model;
using testing_support::sourcePath;

namespace {

const char* const kSkeleton[] = {"Root",       "Hips",       "Spine",  "Chest",      "Neck",       "Head",
                                 "UpperArm.L", "LowerArm.L", "Hand.L", "UpperArm.R", "LowerArm.R", "Hand.R",
                                 "UpperLeg.L", "LowerLeg.L", "Foot.L", "UpperLeg.R", "LowerLeg.R", "Foot.R"};
const char* const kClips[] = {"idle", "walk", "run",  "crouch", "aim",       "fire",   "reload", "jump",
                              "fall", "die",  "talk", "phone",  "sit_drive", "get_in", "get_out"};

std::shared_ptr<engine::Content> gameContent() {
    static auto c = engine::Content::load(sourcePath("content"));
    return c;
}

Model& model(const std::string& name) {
    auto* m =
        static_cast<Model*>(gameContent()->findAsset(name, *platform::Registry::instance().find("Model")));
    if (!m) throw std::runtime_error("no model " + name);
    return *m;
}

// The designer's list, by section.
std::vector<std::string> listed(const char* section) {
    static const engine::yaml::Document doc = engine::yaml::parseFile(sourcePath("content/models.yaml"));
    std::vector<std::string> names;
    for (engine::yaml::Node e : doc.root().get(section)) names.emplace_back(e.get("name").scalar());
    return names;
}

bool below(const Model& m, int node, int ancestor) {
    for (int n = m.nodes[node].parent; n >= 0; n = m.nodes[n].parent)
        if (n == ancestor) return true;
    return false;
}

}  // namespace

TEST(GeneratedModels, EveryListedModelLoadsWithMeshes) {
    int models = 0;
    for (const auto& a : gameContent()->assets()) {
        if (a->type().name != "Model") continue;
        ++models;
        const Model& m = model(a->name());
        EXPECT_FALSE(m.nodes.empty()) << a->name();
        size_t triangles = 0;
        for (const auto& mesh : m.meshes)
            for (const auto& p : mesh.primitives) triangles += p.indices.size() / 3;
        EXPECT_GT(triangles, 0u) << a->name();
        // Low-poly: a person or a car stays in the low thousands of triangles.
        EXPECT_LT(triangles, 20000u) << a->name();
    }
    size_t designed = 0;
    for (const char* s : {"people", "outfits", "vehicles", "guns", "buildings", "props"})
        designed += listed(s).size();
    EXPECT_EQ(models, static_cast<int>(designed));
}

TEST(GeneratedModels, PeopleShareTheSkeletonAndCarryEveryClip) {
    for (const std::string& name : listed("people")) {
        SCOPED_TRACE(name);
        const Model& m = model(name);
        for (int i = 0; i < 18; ++i) ASSERT_EQ(m.findNode(kSkeleton[i]), i);
        ASSERT_EQ(m.skins.size(), 1u);
        EXPECT_EQ(m.skins[0].joints.size(), 18u);
        EXPECT_TRUE(below(m, m.findNode("Hand.R"), m.findNode("Chest")));
        EXPECT_TRUE(below(m, m.findNode("Foot.L"), m.findNode("Hips")));
        // About 1.8 m tall: the head's joint sits near the top.
        const int body = m.findNode("Body");
        ASSERT_GE(body, 0);
        const auto& mesh = m.meshes[m.nodes[body].mesh];
        EXPECT_NEAR(mesh.boundsMin.y, 0.0f, 0.05f);
        EXPECT_GT(mesh.boundsMax.y, 1.6f);
        EXPECT_LT(mesh.boundsMax.y, 2.1f);
        for (const auto& p : mesh.primitives) EXPECT_TRUE(p.skinned);
        for (const char* clip : kClips) {
            const int c = m.findClip(clip);
            ASSERT_GE(c, 0) << clip;
            EXPECT_GT(m.clips[c].duration, 0.0f) << clip;
        }
        EXPECT_EQ(m.clips.size(), std::size(kClips));
    }
}

TEST(GeneratedModels, WalkAndRunCarryTheBodyAsFarAsTheListSays) {
    const Model& m = model("person_player");
    struct Case {
        const char* clip;
        float length, distance;
    };
    // content/models.yaml: walk 1 s over 1.5 m, run 0.6 s over 3 m.
    for (const Case& c : {Case{"walk", 1.0f, 1.5f}, Case{"run", 0.6f, 3.0f}}) {
        const auto& clip = m.clips[m.findClip(c.clip)];
        EXPECT_EQ(clip.rootNode, m.findNode("Root")) << c.clip;
        EXPECT_NEAR(clip.duration, c.length, 1e-5) << c.clip;
        EXPECT_NEAR(clip.rootDistance, c.distance, 1e-5) << c.clip;
    }
    for (const char* still : {"idle", "crouch", "aim", "die", "sit_drive"}) {
        const auto& clip = m.clips[m.findClip(still)];
        EXPECT_EQ(clip.rootDistance, 0.0f) << still;
    }
    // The legs swing in the walk: the left thigh's rotation differs between two of its keys.
    const auto& walk = m.clips[m.findClip("walk")];
    bool legMoves = false;
    for (const auto& ch : walk.channels)
        if (ch.node == m.findNode("UpperLeg.L") && ch.path == platform::ModelChannel::Path::Rotation)
            legMoves = std::abs(ch.values[0 * 4] - ch.values[3 * 4]) > 0.1f;
    EXPECT_TRUE(legMoves);
}

TEST(GeneratedModels, OutfitPiecesAreNodesOnTheSkeleton) {
    const Model& m = model("person_outfits");
    for (int i = 0; i < 18; ++i) EXPECT_EQ(m.findNode(kSkeleton[i]), i);
    // The character screen's looks: the textures the outfit selection swaps.
    for (const char* piece :
         {"hair_short", "hair_mohawk", "hair_long", "shirt_tee", "shirt_hoodie", "shirt_leather",
          "jeans_blue", "jeans_black", "jeans_camo", "shoes_sneakers", "shoes_boots", "shoes_gold"}) {
        const int n = m.findNode(piece);
        ASSERT_GE(n, 0) << piece;
        EXPECT_GE(m.nodes[n].mesh, 0) << piece;
        EXPECT_EQ(m.nodes[n].skin, 0) << piece;
        EXPECT_TRUE(gameContent()->findAsset(piece, *platform::Registry::instance().find("Texture")))
            << piece;
    }
}

TEST(GeneratedModels, VehiclesHaveWheelsOfTheirOwnAndLights) {
    for (const std::string& name : listed("vehicles")) {
        SCOPED_TRACE(name);
        const Model& m = model(name);
        const int body = m.findNode("Body");
        ASSERT_GE(body, 0);
        const bool bike = name == "motorbike";
        const std::vector<std::string> wheels =
            bike ? std::vector<std::string>{"Wheel.F", "Wheel.R"}
                 : std::vector<std::string>{"Wheel.FL", "Wheel.FR", "Wheel.RL", "Wheel.RR"};
        for (const std::string& w : wheels) {
            const int n = m.findNode(w);
            ASSERT_GE(n, 0) << w;
            EXPECT_FALSE(below(m, n, body)) << w << " must turn apart from the body";
            const auto& mesh = m.meshes[m.nodes[n].mesh];
            // Centred on its axle: the mesh's middle is the node's origin.
            EXPECT_NEAR(mesh.boundsMin.y + mesh.boundsMax.y, 0.0f, 1e-4) << w;
            EXPECT_NEAR(mesh.boundsMin.z + mesh.boundsMax.z, 0.0f, 1e-4) << w;
            EXPECT_NEAR(m.nodes[n].translation.y, mesh.boundsMax.y, 0.05f) << w << " stands on the ground";
        }
        const float front = m.nodes[m.findNode(bike ? "Wheel.F" : "Wheel.FL")].translation.z;
        EXPECT_GT(front, 0.0f) << "forward is +z";
        for (const char* light : {"HeadLight.L", "HeadLight.R", "BrakeLight.L", "BrakeLight.R"}) {
            const int n = m.findNode(light);
            ASSERT_GE(n, 0) << light;
            EXPECT_TRUE(below(m, n, body)) << light;
            const auto& prim = m.meshes[m.nodes[n].mesh].primitives.at(0);
            const auto& mat = m.materials[prim.material];
            EXPECT_EQ(mat.name, std::string(light).substr(0, std::string(light).find('.')));
            EXPECT_GT(mat.emissive.r, 0.5f) << light;
        }
        EXPECT_GT(m.nodes[m.findNode("HeadLight.L")].translation.z, 0.0f);
        EXPECT_LT(m.nodes[m.findNode("BrakeLight.L")].translation.z, 0.0f);
    }
}

TEST(GeneratedModels, GunsBuildingsAndProps) {
    for (const std::string& name : listed("guns")) {
        const Model& m = model(name);
        const int muzzle = m.findNode("Muzzle");
        ASSERT_GE(muzzle, 0) << name;
        EXPECT_GT(m.nodes[muzzle].translation.z, 0.1f) << name;
    }
    for (const std::string& name : listed("buildings")) {
        const Model& m = model(name);
        ASSERT_EQ(m.images.size(), 1u) << name;
        EXPECT_GT(m.images[0].width, 0) << name;
        EXPECT_EQ(m.images[0].rgba.size(), size_t(m.images[0].width) * m.images[0].height * 4) << name;
        bool textured = false, door = false;
        for (const auto& mat : m.materials) {
            textured |= mat.baseTexture == 0;
            door |= mat.name == "Door";
        }
        EXPECT_TRUE(textured && door) << name;
        // Centred on its middle like the block it replaces; the windows repeat (coordinates past 1).
        const auto& mesh = m.meshes[0];
        EXPECT_NEAR(mesh.boundsMin.y + mesh.boundsMax.y, 0.3f, 0.35f) << name;
        float maxU = 0;
        for (const auto& p : mesh.primitives)
            for (const auto& v : p.vertices) maxU = std::max(maxU, v.uv[0]);
        EXPECT_GT(maxU, 1.5f) << name;
    }
    for (const std::string& name : listed("props")) EXPECT_GE(model(name).findNode("Prop"), 0) << name;
}
