// A mission scene is held to what its components need of it: the tagged objects they look up,
// the fields they cannot do without (the cameras and templates they switch on and spawn). Each
// case takes one piece away from the least mission there is and reads the error it gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/SceneLoader.h"
#include "engine/SceneNeeds.h"
#include "support/TestWorld.h"

namespace {

using testing_support::sourcePath;
using testing_support::TestWorld;

std::string fixture() {
    std::ifstream in(sourcePath("tests/fixtures/missions/needs.yaml"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> missing(TestWorld& w, const std::string& text) {
    const engine::yaml::Document doc = engine::yaml::parse(text, "needs.yaml");
    engine::ComponentPlaces places;
    auto staged = engine::SceneLoader::build(w.world(), doc, "", &places);
    std::vector<std::string> out = engine::missingSceneNeeds(*staged, places);
    engine::SceneLoader::discard(w.world(), *staged);
    return out;
}

// The line (1-based) of the first `- Type` entry at or after `from` in the text.
int lineOf(const std::string& text, const std::string& entry) {
    const size_t at = text.find(entry);
    if (at == std::string::npos) return 0;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(MissionSceneNeeds, EachMissingPieceIsToldAtTheComponentThatNeedsIt) {
    TestWorld w;
    const std::string base = fixture();
    EXPECT_EQ(missing(w, base), std::vector<std::string>{});

    struct Case {
        const char* what;
        const char* from;
        const char* to;
        const char* entry;  // where the error is placed
        const char* error;
    } cases[] = {
        {"no player sounds", "      - SoundEffects: {}\n", "", "- GameManager:",
         "GameManager needs an object tagged \"Player\" with a SoundEffects in the mission scene \"Level3\": "
         "a cleared mission plays its sound on the player"},
        {"no player tag", "    tag: Player\n", "", "- LastKillTarget",
         "LastKillTarget needs an object tagged \"Player\" with a LastKillTarget"},
        {"no main camera tag", "    tag: MainCamera\n", "", "- MovingOnTerrain",
         "MovingOnTerrain needs an object tagged \"MainCamera\""},
        {"no health bar tag", "            tag: HealthBar\n", "", "[Image, PlayerHealthbar]",
         "PlayerHealthbar needs an object tagged \"HealthBar\" with a PlayerHealthbar"},
        {"health bar without its script", "[Image, PlayerHealthbar]", "[Image]", "- pistolFirePolice",
         "pistolFirePolice needs an object tagged \"HealthBar\" with a PlayerHealthbar"},
        {"no follow camera", "LastKillTarget: {mainCamera: Main Camera}", "LastKillTarget: {}",
         "- LastKillTarget", "LastKillTarget needs its field mainCamera set"},
        {"no kill camera", ", animatedCamera: KillCamera", "", "- MovingOnTerrain",
         "MovingOnTerrain needs its field animatedCamera set"},
        {"no crash camera", ", animatedCamera: CrashCamera", "", "- CollisionPolice",
         "CollisionPolice needs its field animatedCamera set"},
        {"no ragdoll", "gameObjectRagd: Ragdoll, ", "", "- MovingOnTerrain",
         "MovingOnTerrain needs its field gameObjectRagd set"},
        {"no enemy templates", "enemies: [Shooter], ", "", "- InstantiateEnemies",
         "InstantiateEnemies needs its field enemies set"},
        {"no pick-up point", " levelClearPoint: PickUp,", "", "- MovingOnTerrain",
         "MovingOnTerrain needs its field levelClearPoint set"},
        // The paths of a person: shot, it turns to its run point; a run point turns it on to its
        // second one before it counts the arrival; a walker heads for its first waypoint.
        {"nowhere to flee", ", runPoint: Corner", "", "- MovingOnTerrain",
         "MovingOnTerrain needs its field runPoint set"},
        {"nowhere to run on to", " runPoint2: SideStreet,", "", "- MovingOnTerrain",
         "MovingOnTerrain needs its field runPoint2 set"},
        {"a walker without a route", " standing: true,", "", "- MovingOnTerrain",
         "MovingOnTerrain needs its field movingPoints set"},
        {"no map marker", " nextPoint: PickUp,", "", "- MovingOnTerrain",
         "MovingOnTerrain needs its field nextPoint set"},
        {"no HUD to hide", ", canvas2: Canvas/HUD", "", "- CollisionPolice",
         "CollisionPolice needs its field canvas2 set"},
        // A need of one mission only: the pistol the boss of "Level4" leaves.
        {"the boss's gun", "scene: Level3", "scene: Level4", "- MovingOnTerrain",
         "MovingOnTerrain needs its field gun set in the mission scene \"Level4\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = replaced(base, c.from, c.to);
        const std::vector<std::string> errors = missing(w, text);
        const std::string* found = nullptr;
        for (const auto& e : errors)
            if (e.find(c.error) != std::string::npos) found = &e;
        ASSERT_NE(found, nullptr) << ::testing::PrintToString(errors);
        EXPECT_EQ(found->rfind("needs.yaml:" + std::to_string(lineOf(text, c.entry)) + ":", 0), 0u) << *found;
    }
}

TEST(MissionSceneNeeds, OnlyMissionsAreHeldToThem) {
    TestWorld w;
    const std::string base = fixture();
    // Without its referee the scene is no mission: the player, cameras and bar may be left out.
    std::string text = base;
    text.erase(text.find("  - name: GameManager\n"),
               text.find("  - name: Canvas\n") - text.find("  - name: GameManager\n"));
    for (const char* piece : {"    tag: Player\n", "    tag: MainCamera\n", "            tag: HealthBar\n"})
        text = replaced(text, piece, "");
    EXPECT_EQ(missing(w, text), std::vector<std::string>{});
    // Needs for one tag of object: an object that is no target leaves only its ragdoll, and a
    // scripted walker does not stop at run points.
    text = replaced(base, "  - name: Target\n    tag: Target\n", "  - name: Walker\n    tag: Human2\n");
    for (const char* piece :
         {" runPoint2: SideStreet,", " levelClearPoint: PickUp,", " previousPoint: Canvas/HUD,",
          " nextPoint: PickUp,", " animatedCamera: KillCamera,"})
        text = replaced(text, piece, "");
    EXPECT_EQ(missing(w, text), std::vector<std::string>{});
    // Needs for a scene that holds a component: without run points nobody runs on from one.
    text = replaced(base, "    components: [RunPoint]\n", "");
    EXPECT_EQ(missing(w, replaced(text, " runPoint2: SideStreet,", "")), std::vector<std::string>{});
    // The same piece missing in several shooters is told once.
    text = replaced(base, "            tag: HealthBar\n", "");
    text = replaced(text, "enemies: [Shooter]", "enemies: [Shooter, Shooter2]");
    text = replaced(text, "objects:\n", "  - name: Shooter2\n    components: [pistolFirePolice]\nobjects:\n");
    size_t told = 0;
    for (const auto& e : missing(w, text)) told += e.find("pistolFirePolice needs") != std::string::npos;
    EXPECT_EQ(told, 1u);
}

// A need names what exists: a field that can be unset (a reference, template or list) and a
// registered component, so that a misspelt one cannot pass unseen.
TEST(MissionSceneNeeds, EveryDeclaredNeedNamesWhatExists) {
    size_t needs = 0;
    for (const platform::TypeInfo* t : platform::Registry::instance().types()) {
        for (const platform::SceneNeed& need : t->sceneNeeds) {
            SCOPED_TRACE(t->name + ": " + engine::describeNeed(need));
            ++needs;
            EXPECT_FALSE(need.why.empty());
            if (need.what == platform::SceneNeed::What::Field) {
                const platform::FieldInfo* f = t->field(need.name);
                ASSERT_NE(f, nullptr);
                EXPECT_TRUE(f->type->kind == platform::Kind::Ref ||
                            f->type->kind == platform::Kind::Template ||
                            f->type->kind == platform::Kind::Vector);
                if (!need.unless.empty()) {
                    const platform::FieldInfo* flag = t->field(need.unless);
                    ASSERT_NE(flag, nullptr);
                    EXPECT_EQ(flag->type->kind, platform::Kind::Bool);
                }
                if (!need.sceneHolds.empty())
                    EXPECT_NE(platform::Registry::instance().find(need.sceneHolds), nullptr);
            } else if (!need.component.empty()) {
                const platform::TypeInfo* c = platform::Registry::instance().find(need.component);
                ASSERT_NE(c, nullptr);
                EXPECT_EQ(c->typeKind, platform::TypeKind::Component);
            }
        }
    }
    EXPECT_GT(needs, 0u);
}

// The finishes of the assault and the defence: the desk zone of "Level9" makes its boss stand
// before it clears the mission, and the defence's intro hides the HUD it shows again at its end.
// Without either piece the mission could never be won.
TEST(MissionSceneNeeds, TheAssaultsDeskAndTheDefencesHudAreNeeded) {
    TestWorld w;
    const std::string pieces =
        "objects:\n"
        "  - name: Desk\n"
        "    components: [BoxCollider: {isTrigger: true}, LevelClear: {boss: Boss, parkingImage: "
        "Canvas/HUD}]\n"
        "  - name: Boss\n"
        "    components: [Animator]\n"
        "  - name: Defence\n"
        "    components:\n"
        "      - Level14Manager: {mainCamera: Main Camera, AnimatedCamera: Main Camera,"
        " canvas1: Canvas/HUD, distancePoint: Player, healthBar: Canvas/HUD/HealthBar,"
        " explosion: Ragdoll}\n";
    const std::string base =
        replaced(replaced(fixture(), "scene: Level3", "scene: Level9"), "objects:\n", pieces);
    EXPECT_EQ(missing(w, base), std::vector<std::string>{});
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"the desk without its boss", replaced(base, "LevelClear: {boss: Boss,", "LevelClear: {"),
         "LevelClear needs its field boss set in the mission scene \"Level9\""},
        {"the defence without its HUD", replaced(base, " canvas1: Canvas/HUD,", ""),
         "Level14Manager needs its field canvas1 set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> errors = missing(w, c.text);
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
            return e.find(c.error) != std::string::npos;
        })) << ::testing::PrintToString(errors);
    }
    // A finish zone of any other mission has no boss to raise.
    EXPECT_EQ(missing(w, replaced(replaced(base, "LevelClear: {boss: Boss,", "LevelClear: {"),
                                  "scene: Level9", "scene: Level10")),
              std::vector<std::string>{});
}
