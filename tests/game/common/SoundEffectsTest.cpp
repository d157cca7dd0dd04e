// The sound-effect player: one-shots on the own audio source, the empty-gun click at most once per
// 3 s of game time, and the music 3 s after each death sound.
#include <gtest/gtest.h>

#include "engine/HeadlessServices.h"
#include "engine/audio/HeadlessAudio.h"
#include "game/FlowWorld.h"
#include "game/common/SoundEffects.h"
#include "game/missions/AudioPlay.h"
#include "platform/core/Time.h"

using namespace platform;
using flow_support::FlowWorld;
using game::SoundEffects;

namespace {

// The scene's three objects separate the failure cases: Camera has an audio source and clips, Bare
// has a source but no clips set, and Silent has a clip but no source to play it on.
class SoundEffectsTest : public ::testing::Test {
  protected:
    FlowWorld w;
    void SetUp() override {
        w.loadYaml(R"(
scene: S1
objects:
  - name: Camera
    components:
      - AudioSource: {playOnAwake: false}
      - SoundEffects: {cashRegister: coins, dieSound: death, OriginalMusic: theme, emptyGun: click, missionComplete: cheer, missionFailed: boo}
      - AudioPlay: {Audio_Clip: click}
  - name: Bare
    components: [AudioSource: {playOnAwake: false}, SoundEffects: {}]
  - name: Silent
    components: [SoundEffects: {missionComplete: cheer}]
)");
        w.frames(1);
    }
    SoundEffects& fx(const std::string& path = "Camera") { return w.get<SoundEffects>(path); }
    std::vector<std::string> heard() { return engine::headlessAudio(w.world())->clipsSince(0, true); }
    size_t count(const std::string& clip) {
        auto h = heard();
        return static_cast<size_t>(std::count(h.begin(), h.end(), clip));
    }
};

TEST_F(SoundEffectsTest, EachOperationPlaysItsClipOnceAsAOneShot) {
    fx().TakeCash();
    fx().MissionCompleteSound();
    fx().MissionFailedSound();
    w.get<game::AudioPlay>("Camera").Audio_Play();
    EXPECT_EQ(heard(), (std::vector<std::string>{"coins", "cheer", "boo", "click"}));
    for (const auto& p : engine::headlessAudio(w.world())->played()) {
        EXPECT_TRUE(p.oneShot);
        EXPECT_EQ(p.object, "Camera");
    }
}

// EmptyGun is called on each of 60 frames, yet one click is heard, because the first call lowers
// emptyGunBool. The loop uses up about the first second of the wait, so 2.05 s more ends just past
// the 3 s mark.
TEST_F(SoundEffectsTest, TheEmptyGunClicksAtMostOncePerThreeSeconds) {
    EXPECT_TRUE(fx().emptyGunBool);
    for (int i = 0; i < 60; ++i) {
        fx().EmptyGun();
        w.frames(1);
    }
    EXPECT_EQ(count("click"), 1u);
    EXPECT_FALSE(fx().emptyGunBool);
    w.seconds(2.05f);  // 3 s after the click
    EXPECT_TRUE(fx().emptyGunBool);
    fx().EmptyGun();
    EXPECT_EQ(count("click"), 2u);
}

TEST_F(SoundEffectsTest, TheClickWaitsInGameTime) {
    // At half speed, 4 s of running give 2 s of game time, which is too early. A further 2.1 s
    // bring it to 3.05 s, just past the wait.
    Time::setTimeScale(0.5f);
    fx().EmptyGun();
    w.seconds(4.0f);
    EXPECT_FALSE(fx().emptyGunBool) << "2 s of game time so far";
    w.seconds(2.1f);
    EXPECT_TRUE(fx().emptyGunBool);
}

// Each call schedules its own music, and a second death does not cancel or move the first one's.
// With deaths at 0 s and 1 s, nothing has played at 2.95 s, one theme has at 3.05 s and two have
// at 4.05 s.
TEST_F(SoundEffectsTest, EveryDeathSoundIsFollowedByTheMusicThreeSecondsLater) {
    fx().DieSoundEffect();
    w.seconds(1.0f);
    fx().DieSoundEffect();
    EXPECT_EQ(count("death"), 2u);
    w.seconds(1.95f);
    EXPECT_EQ(count("theme"), 0u);
    w.seconds(0.1f);
    EXPECT_EQ(count("theme"), 1u);
    w.seconds(1.0f);
    EXPECT_EQ(count("theme"), 2u);
    // A sound played while the music runs is heard as well.
    fx().MissionCompleteSound();
    EXPECT_EQ(heard().back(), "cheer");
}

TEST_F(SoundEffectsTest, UnsetClipsPlayNothingAndAMissingSourceStopsTheCall) {
    fx("Bare").TakeCash();
    fx("Bare").EmptyGun();
    EXPECT_TRUE(heard().empty());
    EXPECT_FALSE(fx("Bare").emptyGunBool) << "the click was due, just silent";
    EXPECT_THROW(fx("Silent").MissionCompleteSound(), MissingReference);
    // The exception leaves the call before the flag is lowered, so emptyGunBool is still true
    // afterwards.
    EXPECT_THROW(fx("Silent").EmptyGun(), MissingReference);
    EXPECT_TRUE(fx("Silent").emptyGunBool) << "a failed click does not lock the next one";
}

}  // namespace
