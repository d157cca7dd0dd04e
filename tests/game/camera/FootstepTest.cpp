// Footsteps: the shuffle bag, the sound surfaces, what a foot trigger reports for each kind of
// ground, and the footstep player's choice of surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/HeadlessServices.h"
#include "engine/audio/HeadlessAudio.h"
#include "game/camera/AudioSurface.h"
#include "game/camera/CameraWorld.h"
#include "game/camera/FisherYatesRandom.h"
#include "game/camera/FootStepHandler.h"
#include "game/camera/FootStepTrigger.h"
#include "kits/people/FootstepPlayer.h"
#include "kits/people/OnFootController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Renderer.h"

using namespace platform;
using camera_support::CameraWorld;
using game::AudioSurface;
using game::FisherYatesRandom;

namespace {

TEST(FisherYatesRandom, EveryCycleIsAPermutationThatDoesNotStartWithThePreviousValue) {
    testing_support::TestWorld w;  // the world's seeded random source
    for (int32_t len : {2, 3, 4, 5, 8}) {
        FisherYatesRandom bag;
        int32_t last = -1;
        for (int cycle = 0; cycle < 200; ++cycle) {
            std::vector<int32_t> drawn;
            for (int32_t i = 0; i < len; ++i) drawn.push_back(bag.Next(len));
            std::vector<int32_t> sorted = drawn;
            std::sort(sorted.begin(), sorted.end());
            for (int32_t i = 0; i < len; ++i) ASSERT_EQ(sorted[static_cast<size_t>(i)], i) << "len " << len;
            // Ten shuffles in a row starting with the previous value (1 in 1024 for two clips) do
            // not happen with this seed.
            EXPECT_NE(drawn.front(), last) << "len " << len << " cycle " << cycle;
            last = drawn.back();
            EXPECT_EQ(bag.prevValue, last);
            EXPECT_EQ(bag.randomIndex, 0);
        }
    }
}

TEST(FisherYatesRandom, ShortListsAndChangedLengths) {
    testing_support::TestWorld w;
    FisherYatesRandom bag;
    for (int32_t len : {1, 0, -3})
        for (int i = 0; i < 5; ++i) EXPECT_EQ(bag.Next(len), 0);
    EXPECT_TRUE(bag.randomIndices.empty()) << "nothing to shuffle below two";

    bag.Next(4);
    bag.Next(4);
    EXPECT_EQ(bag.randomIndex, 2);
    // Another number of clips starts a new cycle of the new length from its start.
    std::set<int32_t> seen;
    for (int i = 0; i < 3; ++i) seen.insert(bag.Next(3));
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2}));
    EXPECT_EQ(bag.randomIndex, 0);
    // A position beyond the list (as a scene file could give) starts a new cycle too.
    bag.randomIndex = 9;
    EXPECT_LT(bag.Next(3), 3);
    EXPECT_EQ(bag.randomIndex, 1);
}

class FootstepWorld : public ::testing::Test {
  protected:
    CameraWorld w;
    void SetUp() override {
        w.loadYaml(R"(
scene: Steps
objects:
  - name: Walker
    position: [0, 50, 0]
    components:
      - Rigidbody: {isKinematic: true}
      - OnFootController: {footstepPlayer: Walker/Sounds}
    children:
      - name: Foot
        components: [SphereCollider: {isTrigger: true, radius: 0.1}, FootStepTrigger: {}]
      - name: Sounds
        components:
          - AudioSource: {playOnAwake: false}
          - FootstepPlayer:
              defaultSurface: {name: grass, source: Walker/Sounds, audioClips: [grass_1, grass_2, grass_3, grass_4]}
              customSurfaces:
                - {name: stone, source: Walker/Sounds, TextureOrMaterialNames: [Concrete, cobbles], audioClips: [stone_1]}
                - {name: none, source: Walker/Sounds, TextureOrMaterialNames: [Cobbles]}
  - name: Other
    position: [10, 100, 0]
    tag: Player
    components: [BoxCollider: {}]
  - name: Field
    components: [TerrainCollider: {}]
  - name: NoLook
    position: [20, 100, 0]
    components: [BoxCollider: {}]
  - name: Empty
    position: [30, 100, 0]
    components: [BoxCollider: {}, Renderer: {}]
  - name: Plain
    position: [40, 100, 0]
    components: [BoxCollider: {}, Renderer: {materials: [Concrete, OldCobbles]}]
  - name: Second
    position: [50, 100, 0]
    components: [BoxCollider: {}, Renderer: {materials: [Concrete, OldCobbles]}, FootStepHandler: {materialIndex: 1}]
  - name: Textured
    position: [60, 100, 0]
    components: [BoxCollider: {}, Renderer: {materials: [Concrete, OldCobbles]}, FootStepHandler: {materialIndex: 1, stepHandleType: textureName}]
  - name: Untextured
    position: [70, 100, 0]
    components: [BoxCollider: {}, Renderer: {materials: [Concrete]}, FootStepHandler: {stepHandleType: textureName}]
  - name: Negative
    position: [80, 100, 0]
    components: [BoxCollider: {}, Renderer: {materials: [Concrete, OldCobbles]}, FootStepHandler: {materialIndex: -3}]
  - name: Beyond
    position: [90, 100, 0]
    components: [BoxCollider: {}, Renderer: {materials: [Concrete]}, FootStepHandler: {materialIndex: 5}]
)");
        w.frames(1);
    }
    kits::OnFootController& walker() { return w.get<kits::OnFootController>("Walker"); }
    kits::FootstepPlayer<AudioSurface>& sounds() {
        return w.get<kits::FootstepPlayer<AudioSurface>>("Walker/Sounds");
    }
    void step(const std::string& ground) {
        GameObject& g = w.at(ground);
        w.get<game::FootStepTrigger>("Walker/Foot").onTriggerEnter(*g.getComponent<Collider>());
    }
    std::vector<std::string> heard() { return engine::headlessAudio(w.world())->clipsSince(0, true); }
};

TEST_F(FootstepWorld, EachKindOfGroundReportsItsName) {
    struct Case {
        const char* ground;
        bool reported, terrain;
        const char* name;
    } cases[] = {
        {"Other", false, false, ""},   // the player's own collider
        {"NoLook", false, false, ""},  // no renderer
        {"Empty", false, false, ""},   // a renderer without materials
        {"Field", true, true, ""},     // terrain
        {"Plain", true, false, "Concrete"},
        {"Second", true, false, "OldCobbles"},
        {"Textured", true, false, "cobbles_tex"},
        {"Untextured", true, false, ""},  // the material has no texture
        {"Negative", true, false, "Concrete"},
        {"Beyond", true, false, ""},  // past the renderer's materials
    };
    for (const Case& c : cases) {
        const int before = walker().footsteps;
        walker().lastStepSurface = "-";
        step(c.ground);
        EXPECT_EQ(walker().footsteps - before, c.reported ? 1 : 0) << c.ground;
        if (!c.reported) continue;
        EXPECT_EQ(walker().lastStepOnTerrain, c.terrain) << c.ground;
        EXPECT_EQ(walker().lastStepSurface, c.name) << c.ground;
    }
    // An unknown handle type reports an empty name.
    w.get<game::FootStepHandler>("Second").stepHandleType = static_cast<game::StepHandleType>(7);
    step("Second");
    EXPECT_EQ(walker().lastStepSurface, "");
}

TEST_F(FootstepWorld, ThePlayerPicksTheFirstSurfaceWithANameInsideTheGroundsName) {
    struct Case {
        const char* ground;
        const char* surface;
    } cases[] = {
        {"Field", "grass"},     // terrain: the default surface
        {"Plain", "stone"},     // "Concrete"
        {"Textured", "stone"},  // "cobbles" inside "cobbles_tex"
        {"Second", "none"},     // "OldCobbles" holds the later surface's "Cobbles" only
        {"Beyond", "grass"},    // an empty name matches no entry
    };
    for (const Case& c : cases) {
        step(c.ground);
        EXPECT_EQ(sounds().lastSurfaceName, c.surface) << c.ground;
    }
}

TEST_F(FootstepWorld, ASurfacePlaysItsClipsShuffledAndSkipsStepsWhileOneStillPlays) {
    std::vector<std::string> played;
    for (int i = 0; i < 12; ++i) {
        step("Field");
        w.frames(15);  // 0.25 s: the 0.2 s clip has ended
    }
    played = heard();
    ASSERT_EQ(played.size(), 12u);
    for (size_t cycle = 0; cycle < 3; ++cycle) {
        std::set<std::string> clips(played.begin() + static_cast<long>(cycle * 4),
                                    played.begin() + static_cast<long>(cycle * 4 + 4));
        EXPECT_EQ(clips.size(), 4u) << "cycle " << cycle << " plays every clip once";
        if (cycle > 0) {
            EXPECT_NE(played[cycle * 4], played[cycle * 4 - 1]) << "no repeat across cycles";
        }
    }
    // A step while the clip plays is silent but uses up its draw.
    step("Field");
    step("Field");
    EXPECT_EQ(heard().size(), 13u);
    EXPECT_EQ(sounds().defaultSurface.randomSource.randomIndex, 2);

    // One clip: drawn as 0 every time, played whenever the source is silent.
    for (int i = 0; i < 3; ++i) {
        w.frames(15);
        step("Plain");
    }
    const auto all = heard();
    EXPECT_EQ(std::count(all.begin(), all.end(), "stone_1"), 3);
    // A surface without clips plays nothing.
    w.frames(15);
    step("Second");
    EXPECT_EQ(heard().size(), all.size());
}

TEST_F(FootstepWorld, AFootInRagdollReportsNothingToTheFootstepPlayer) {
    walker().ActivateRagdoll();
    step("Field");
    EXPECT_EQ(sounds().steps, 0);
}

TEST_F(FootstepWorld, AFootEnteringTheGroundInAPhysicsStepReportsIt) {
    const int before = walker().footsteps;
    // The concrete box comes under the foot.
    w.at("Plain").transform().setPosition({0, 50, 0});
    w.frames(3);
    EXPECT_EQ(walker().footsteps, before + 1);
    EXPECT_EQ(walker().lastStepSurface, "Concrete");
}

}  // namespace
