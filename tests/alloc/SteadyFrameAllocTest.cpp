// A steady frame allocates nothing: every mission scene with the player walking there and back,
// and the race driven on the gas key, each counted over whole frames after a warm-up that leaves
// the scene's start behind it. The program runs on the counting allocator (every malloc and new of
// the process is counted); STREETLINE_ALLOC_STACKS=1 prints the call stacks of what allocated.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "engine/Content.h"
#include "engine/HeadlessServices.h"
#include "engine/ScriptedInput.h"
#include "engine/World.h"
#include "engine/audio/HeadlessAudio.h"
#include "game/Register.h"
#include "kits/Register.h"
#include "platform/Register.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/store/Prefs.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWalkFrames = 90;  // each way

std::shared_ptr<engine::Content> content() {
    static std::shared_ptr<engine::Content> c =
        engine::Content::load(std::string(STREETLINE_SOURCE_DIR) + "/content");
    return c;
}

std::unique_ptr<engine::World> world() {
    engine::WorldOptions o;
    o.content = content();
    return std::make_unique<engine::World>(std::move(o));
}

// What the player does between frames (turning round, the records a long run drops) is not
// counted: only the frame.
long long countFrames(engine::World& w, int frames, const std::function<void(int)>& between = {}) {
    long long total = 0;
    for (int i = 0; i < frames; ++i) {
        if (between) between(i);
        counting_allocator::begin();
        w.frame(kDt);
        total += counting_allocator::end();
    }
    return total;
}

std::string failure(const std::string& scene, long long allocations, int frames) {
    counting_allocator::printStacks(stderr);
    return scene + ": " + std::to_string(allocations) + " heap allocations over " + std::to_string(frames) +
           " steady frames (run with STREETLINE_ALLOC_STACKS=1 for the call stacks)";
}

class SteadyMissionFrame : public ::testing::TestWithParam<const char*> {};

TEST_P(SteadyMissionFrame, AllocatesNothing) {
    const std::string scene = GetParam();
    auto w = world();
    ASSERT_FALSE(w->loadSceneNow(scene));
    engine::ScriptedInput& input = *w->scriptedInput();
    bool forward = true;
    auto walk = [&](int i) {
        if (i % kWalkFrames != 0) return;
        input.releaseKey(forward ? platform::KeyCode::S : platform::KeyCode::W);
        input.holdKey(forward ? platform::KeyCode::W : platform::KeyCode::S);
        forward = !forward;
        platform::Log::clear();
        if (auto* audio = engine::headlessAudio(*w)) audio->forgetPlayed();
    };
    // The scene's start: the phone call, the first spawns, and the street's passers-by (a spawner
    // adds one every 1.5 s up to six, so the crowd is whole after 9 s; once whole, it stays).
    for (int i = 0; i < 600; ++i) w->frame(kDt);
    countFrames(*w, 2 * kWalkFrames, walk);  // a walk there and back: every list it fills has grown
    const int frames = 2 * kWalkFrames;
    counting_allocator::forgetStacks();
    const long long allocations = countFrames(*w, frames, walk);
    EXPECT_EQ(allocations, 0) << failure(scene, allocations, frames);
}

INSTANTIATE_TEST_SUITE_P(Missions, SteadyMissionFrame,
                         ::testing::Values("Level1", "Level2", "Level3", "Level4", "Level5", "Level6",
                                           "Level7", "Level8", "Level9", "Level10", "Level11", "Level12",
                                           "Level13", "Level14", "Level15"));

TEST(SteadyRaceFrame, AllocatesNothing) {
    auto w = world();
    platform::Prefs::setInt("Track", 2);
    platform::Prefs::setInt("mode", 2);
    platform::Prefs::setInt("RaceController", 2);
    ASSERT_FALSE(w->loadSceneNow("Game Play 1"));
    for (int i = 0; i < 300; ++i) w->frame(kDt);  // past the countdown
    w->scriptedInput()->holdKey(platform::KeyCode::W);
    for (int i = 0; i < 120; ++i) w->frame(kDt);
    platform::Log::clear();
    const int frames = 180;
    counting_allocator::forgetStacks();
    const long long allocations = countFrames(*w, frames);
    EXPECT_EQ(allocations, 0) << failure("Game Play 1", allocations, frames);
}

// The count sees what a frame allocates, through new and through malloc alike (new only under
// the address sanitizer).
struct Allocating : platform::Behaviour {
    std::vector<std::unique_ptr<std::string>> made;
    void* raw = nullptr;
    void update() override {
        made.push_back(std::make_unique<std::string>(100, 'x'));
        std::free(raw);
        raw = std::malloc(64);
    }
    void onDestroy() override { std::free(raw); }
};

TEST(CountingAllocator, SeesWhatAFrameAllocates) {
    platform::Registry::instance().component<Allocating>("AllocTestAllocating");
    engine::World w;
    platform::GameObject::create("A").addComponent<Allocating>();
    w.frame(kDt);  // starts it
    // Each frame: the string's object, its characters, the malloc, and now and then the list.
    const long long allocations = countFrames(w, 10);
#if defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer only new is counted (its malloc is the sanitizer's own).
    EXPECT_GE(allocations, 20);
    EXPECT_LE(allocations, 30);
#else
    EXPECT_GE(allocations, 30);
    EXPECT_LE(allocations, 40);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    auto& r = platform::Registry::instance();
    platform::registerPlatform(r);
    kits::registerKits(r);
    game::registerGame(r);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
