// The game's own models as the build makes them and the content lists them: each one loads, and
// each kind carries the nodes, skin, clips and lights the rest of the game relies on.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/Content.h"
#include "engine/yaml/Yaml.h"
#include "platform/render/Model.h"
#include "platform/render/Renderer.h"
#include "support/TestWorld.h"

using platform::Model;
using testing_support::sourcePath;

namespace {

// Position matters: the tests require findNode(kSkeleton[i]) to return i, so "Root" must be node 0
// and "Foot.R" node 17. Adding or moving a bone here also means changing the literal 18 in the
// loops and in the joint count.
const char* const kSkeleton[] = {"Root",       "Hips",       "Spine",  "Chest",      "Neck",       "Head",
                                 "UpperArm.L", "LowerArm.L", "Hand.L", "UpperArm.R", "LowerArm.R", "Hand.R",
                                 "UpperLeg.L", "LowerLeg.L", "Foot.L", "UpperLeg.R", "LowerLeg.R", "Foot.R"};
// Exact set, not a minimum: each person must have every one of these and the same number of clips,
// so a clip added to the people has to be added here too.
const char* const kClips[] = {"idle", "walk", "run",  "crouch", "aim",       "fire",   "reload", "jump",
                              "fall", "die",  "talk", "phone",  "sit_drive", "get_in", "get_out"};

// Loaded on the first call and kept for the rest of the run. The tests share this one set of
// assets, so a test that altered a model would change what later ones see.
std::shared_ptr<engine::Content> gameContent() {
    static auto c = engine::Content::load(sourcePath("content"));
    return c;
}

// The lookup is by name and by the registered Model type, which is what makes the static_cast
// valid. An unknown name throws with that name in the message, so callers can use the reference
// without a null check.
Model& model(const std::string& name) {
    auto* m =
        static_cast<Model*>(gameContent()->findAsset(name, *platform::Registry::instance().find("Model")));
    if (!m) throw std::runtime_error("no model " + name);
    return *m;
}

// The designer's list, by section.
std::vector<std::string> listed(const char* section) {
    // Parsed once and kept, as several tests ask for different sections. The names are copied into
    // strings, in the order of the list.
    static const engine::yaml::Document doc = engine::yaml::parseFile(sourcePath("content/models.yaml"));
    std::vector<std::string> names;
    for (engine::yaml::Node e : doc.root().get(section)) names.emplace_back(e.get("name").scalar());
    return names;
}

// Strict ancestry: the walk starts at the parent, so a node is not below itself. It ends when a
// parent index is negative. `node` must be a valid index, while an `ancestor` of -1 simply gives
// false.
bool below(const Model& m, int node, int ancestor) {
    for (int n = m.nodes[node].parent; n >= 0; n = m.nodes[n].parent)
        if (n == ancestor) return true;
    return false;
}

}  // namespace

// Checks the loaded content against the designer's list in both directions, by count: a model
// asset outside the six sections upsets the total just as a listed name without an asset does.
TEST(GeneratedModels, EveryListedModelLoadsWithMeshes) {
    int models = 0;
    for (const auto& a : gameContent()->assets()) {
        if (a->type().name != "Model") continue;
        ++models;
        const Model& m = model(a->name());
        EXPECT_FALSE(m.nodes.empty()) << a->name();
        size_t triangles = 0;
        // Three indices make one triangle; the sum runs over every primitive of every mesh, so the
        // limits apply to the whole model.
        for (const auto& mesh : m.meshes)
            for (const auto& p : mesh.primitives) triangles += p.indices.size() / 3;
        EXPECT_GT(triangles, 0u) << a->name();
        // Low-poly: a person or a car stays in the low thousands of triangles.
        EXPECT_LT(triangles, 20000u) << a->name();
    }
    size_t designed = 0;
    // A new section in the list must be added here, or its models are counted as assets but not as
    // designed.
    for (const char* s : {"people", "outfits", "vehicles", "guns", "buildings", "props"})
        designed += listed(s).size();
    EXPECT_EQ(models, static_cast<int>(designed));
}

TEST(GeneratedModels, PeopleShareTheSkeletonAndCarryEveryClip) {
    for (const std::string& name : listed("people")) {
        SCOPED_TRACE(name);
        const Model& m = model(name);
        // ASSERT rather than EXPECT, since the checks below rely on these nodes being present; a
        // wrong index ends the whole test, including the people still to come.
        for (int i = 0; i < 18; ++i) ASSERT_EQ(m.findNode(kSkeleton[i]), i);
        ASSERT_EQ(m.skins.size(), 1u);
        EXPECT_EQ(m.skins[0].joints.size(), 18u);
        EXPECT_TRUE(below(m, m.findNode("Hand.R"), m.findNode("Chest")));
        EXPECT_TRUE(below(m, m.findNode("Foot.L"), m.findNode("Hips")));
        // About 1.8 m tall: the head's joint sits near the top.
        const int body = m.findNode("Body");
        ASSERT_GE(body, 0);
        // The node holds an index into the model's meshes. The bounds tested next are the mesh's
        // own: soles within 5 cm of y = 0 and the top between 1.6 and 2.1.
        const auto& mesh = m.meshes[m.nodes[body].mesh];
        EXPECT_NEAR(mesh.boundsMin.y, 0.0f, 0.05f);
        EXPECT_GT(mesh.boundsMax.y, 1.6f);
        EXPECT_LT(mesh.boundsMax.y, 2.1f);
        for (const auto& p : mesh.primitives) EXPECT_TRUE(p.skinned);
        for (const char* clip : kClips) {
            const int c = m.findClip(clip);
            // A missing clip gives a negative index, which must be stopped before it is used on
            // m.clips.
            ASSERT_GE(c, 0) << clip;
            EXPECT_GT(m.clips[c].duration, 0.0f) << clip;
        }
        // Together with the loop above, equal counts mean that there are no clips beyond the
        // listed ones.
        EXPECT_EQ(m.clips.size(), std::size(kClips));
    }
}

// Clip length and root distance together fix the speed at which the feet match the ground: 1.5 m
// in 1 s is 1.5 m/s for the walk, 3 m in 0.6 s is 5 m/s for the run.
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
    // Clips played on the spot must report exactly zero, not merely a small distance.
    for (const char* still : {"idle", "crouch", "aim", "die", "sit_drive"}) {
        const auto& clip = m.clips[m.findClip(still)];
        EXPECT_EQ(clip.rootDistance, 0.0f) << still;
    }
    // The legs swing in the walk: the left thigh's rotation differs between two of its keys.
    const auto& walk = m.clips[m.findClip("walk")];
    bool legMoves = false;
    // Rotation keys lie flat in `values`, four floats each, so 0 * 4 and 3 * 4 pick the first
    // component of the first and the fourth key. The channel therefore needs at least four keys.
    for (const auto& ch : walk.channels)
        if (ch.node == m.findNode("UpperLeg.L") && ch.path == platform::ModelChannel::Path::Rotation)
            legMoves = std::abs(ch.values[0 * 4] - ch.values[3 * 4]) > 0.1f;
    EXPECT_TRUE(legMoves);
}

// The pieces must use the same bone indices as the people, which is why the node order is checked
// again here. Each piece name serves twice: as a node with a mesh bound to skin 0, and as a
// Texture asset.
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
        // The motorbike is the one vehicle with two wheels, named without a side; any other listed
        // vehicle must have four.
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
            // With the mesh centred on its axle, boundsMax.y is the wheel's radius, and the axle
            // must sit that high. A wheel reaching from -0.3 to 0.3 needs its node at y = 0.3,
            // give or take 5 cm.
            EXPECT_NEAR(m.nodes[n].translation.y, mesh.boundsMax.y, 0.05f) << w << " stands on the ground";
        }
        const float front = m.nodes[m.findNode(bike ? "Wheel.F" : "Wheel.FL")].translation.z;
        EXPECT_GT(front, 0.0f) << "forward is +z";
        for (const char* light : {"HeadLight.L", "HeadLight.R", "BrakeLight.L", "BrakeLight.R"}) {
            const int n = m.findNode(light);
            ASSERT_GE(n, 0) << light;
            // Unlike the wheels, the lights have to hang under the body so that they move with it.
            EXPECT_TRUE(below(m, n, body)) << light;
            const auto& prim = m.meshes[m.nodes[n].mesh].primitives.at(0);
            const auto& mat = m.materials[prim.material];
            // The material is named by the part before the dot: "HeadLight.L" and "HeadLight.R"
            // both expect "HeadLight".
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
        // The muzzle has to lie more than 0.1 ahead of its parent's origin along +z, the same
        // forward as for the vehicles.
        EXPECT_GT(m.nodes[muzzle].translation.z, 0.1f) << name;
    }
    for (const std::string& name : listed("buildings")) {
        const Model& m = model(name);
        ASSERT_EQ(m.images.size(), 1u) << name;
        EXPECT_GT(m.images[0].width, 0) << name;
        // Four bytes per pixel. The cast comes first so that the whole product is computed in
        // size_t rather than int.
        EXPECT_EQ(m.images[0].rgba.size(), size_t(m.images[0].width) * m.images[0].height * 4) << name;
        bool textured = false, door = false;
        for (const auto& mat : m.materials) {
            // Collected over all materials, because the textured one and the one named Door may be
            // different. A baseTexture of 0 refers to the single image checked above.
            textured |= mat.baseTexture == 0;
            door |= mat.name == "Door";
        }
        EXPECT_TRUE(textured && door) << name;
        // Centred on its middle like the block it replaces; the windows repeat (coordinates past 1).
        const auto& mesh = m.meshes[0];
        // The sum is twice the middle's height, so 0.3 within 0.35 lets the middle lie between
        // -0.025 and 0.325.
        EXPECT_NEAR(mesh.boundsMin.y + mesh.boundsMax.y, 0.3f, 0.35f) << name;
        float maxU = 0;
        for (const auto& p : mesh.primitives)
            for (const auto& v : p.vertices) maxU = std::max(maxU, v.uv[0]);
        EXPECT_GT(maxU, 1.5f) << name;
    }
    for (const std::string& name : listed("props")) EXPECT_GE(model(name).findNode("Prop"), 0) << name;
}

namespace {

// A missing position is valid and gives a default vector, whereas one that is not a list of three
// gives nullopt, which the caller reports as a failure.
std::optional<platform::Vector3> position(engine::yaml::Node object) {
    const engine::yaml::Node p = object.get("position");
    if (!p.valid()) return platform::Vector3{};
    if (!p.isSequence() || p.size() != 3) return std::nullopt;
    return platform::Vector3{float(*p[0].asDouble()), float(*p[1].asDouble()), float(*p[2].asDouble())};
}

// The model and node a content object's renderer names, if it names a model.
std::pair<std::string, std::string> drawn(engine::yaml::Node object) {
    // The first Renderer with a model decides. A renderer that draws the whole model gives an
    // empty node name, and an object without such a renderer gives two empty strings.
    for (engine::yaml::Node c : object.get("components")) {
        const engine::yaml::Node r = c.get("Renderer");
        if (!r.isMapping() || !r.has("model")) continue;
        return {std::string(r.get("model").scalar()),
                r.has("node") ? std::string(r.get("node").scalar()) : ""};
    }
    return {};
}

// Climbs from the node to the root, turning and then shifting the point by each node on the way. A
// node at (1, 0, 0) under an unrotated parent at (0, 2, 0) ends at (1, 2, 0). Scale is not
// applied.
platform::Vector3 nodePlace(const Model& m, int node) {
    platform::Vector3 p;
    for (int n = node; n >= 0; n = m.nodes[n].parent) p = m.nodes[n].rotation * p + m.nodes[n].translation;
    return p;
}

// Every object whose children draw nodes of one model: each child stands where its node is in
// the model, measured from the child drawing the model's Body.
void checkNodeChildren(engine::yaml::Node object, const std::string& file, int& checked) {
    if (!object.isMapping()) return;
    const engine::yaml::Node children = object.get("children");
    if (!children.isSequence()) return;
    // Filled in a pass of its own, so a wheel may be listed before the Body it is measured from.
    // The key is the model's name, which lets children of different models share one parent.
    std::map<std::string, std::pair<engine::yaml::Node, std::string>> bodies;  // model -> body child
    for (engine::yaml::Node c : children) {
        const auto [model, node] = drawn(c);
        if (node == "Body") bodies[model] = {c, node};
    }
    for (engine::yaml::Node c : children) {
        // Descends first, so that nested objects are checked even where this child draws no node
        // itself.
        checkNodeChildren(c, file, checked);
        const auto [name, node] = drawn(c);
        if (node.empty() || node == "Body") continue;
        SCOPED_TRACE(file + ": " + std::string(c.get("name").scalar()));
        ASSERT_TRUE(bodies.count(name)) << "a node of " << name << " drawn without its Body";
        const Model& m = model(name);
        const auto at = position(c), body = position(bodies[name].first);
        ASSERT_TRUE(at && body);
        // Both places are in model space, so their difference does not depend on where the Body
        // child stands. With the Body at (0, 0.5, 0) and a wheel at (0.8, 0.3, 1.2), the wheel's
        // child must be offset by (0.8, -0.2, 1.2), within 0.002 on each axis.
        const platform::Vector3 want = nodePlace(m, m.findNode(node)) - nodePlace(m, m.findNode("Body"));
        EXPECT_NEAR(at->x - body->x, want.x, 0.002f) << node;
        EXPECT_NEAR(at->y - body->y, want.y, 0.002f) << node;
        EXPECT_NEAR(at->z - body->z, want.z, 0.002f) << node;
        ++checked;
    }
}

}  // namespace

// Searches all YAML files under content, so new vehicles are covered without being named here. The
// count at the end keeps the test from passing merely because nothing matched.
TEST(GeneratedModels, WheelObjectsStandWhereTheModelsWheelsAre) {
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sourcePath("content"))) {
        if (entry.path().extension() != ".yaml") continue;
        const engine::yaml::Document doc = engine::yaml::parseFile(entry.path().string());
        const engine::yaml::Node top = doc.root();
        if (!top.isMapping()) continue;
        // Some files may describe a single object at the top level; others hold lists of objects
        // or templates, handled below.
        if (top.has("children")) checkNodeChildren(top, entry.path().filename().string(), checked);
        for (const char* list : {"objects", "templates"})
            for (engine::yaml::Node o : top.get(list))
                checkNodeChildren(o, entry.path().filename().string(), checked);
    }
    // The three vehicle templates (4 + 4 + 2 wheels) and the racing car.
    EXPECT_GE(checked, 14);
}

TEST(GeneratedModels, ARendererNamesAModelAndOneOfItsNodes) {
    struct Case {
        const char* renderer;
        const char* refused;  // empty: loads
    };
    const Case cases[] = {
        {"{model: car_taxi, node: Wheel.FL, shape: None}", ""},
        {"{model: person_police}", ""},
        {"{model: car_taxi, node: Wheel.XX}", "model \"car_taxi\" has no node \"Wheel.XX\""},
        {"{node: Wheel.FL}", "give `model` too"},
        {"{model: no_such_model}", "no asset \"no_such_model\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderer);
        testing_support::TestWorld w(gameContent());
        // The renderer text lands on the fifth line of this document, after scene, objects, name
        // and components. That is why a refusal must mention "models.yaml:5:"; changing the layout
        // moves that number.
        const std::string text =
            std::string("scene: Models\nobjects:\n  - name: Thing\n    components:\n      - Renderer: ") +
            c.renderer + "\n";
        const auto err = w->loadSceneDocument(engine::yaml::parse(text, "models.yaml"));
        if (*c.refused) {
            ASSERT_TRUE(err);
            EXPECT_NE(err->find("models.yaml:5:"), std::string::npos) << *err;
            EXPECT_NE(err->find(c.refused), std::string::npos) << *err;
            // A refused scene has no further checks: the object lookup below is meant only for
            // cases that load.
            continue;
        }
        ASSERT_FALSE(err) << *err;
        const auto& r = w.at("Thing").requireComponent<platform::Renderer>();
        ASSERT_TRUE(r.model);
        // Seen whatever its shape.
        EXPECT_TRUE(r.isVisible());
        EXPECT_FALSE(r.model->nodes.empty());
    }
}
