// Audio sources and the listener: what starts when, how long it plays, and what can be heard.
#include <gtest/gtest.h>

#include "engine/HeadlessServices.h"
#include "engine/audio/HeadlessAudio.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// Registers three short clips, loads small YAML scenes into headless worlds and checks which
// sources start, for how long and whether they can be heard. Time moves only when a test steps
// frames of 1/60 s, so the clip lengths of 1, 2 and 0.25 seconds turn into exact frame counts. A
// start leaves a record in the headless audio, and the tests compare these records with what the
// source itself reports through isPlaying and time. The listener's settings are reached through
// static calls but belong to the world, so a test that needs the defaults builds a new one.
std::shared_ptr<engine::Content> clips() {
    auto c = engine::Content::empty(testing_support::sourcePath("tests/fixtures"));
    c->loadAssets(engine::yaml::parse(R"(
audioClips:
  - {name: beep, length: 1}
  - {name: music, length: 2}
  - {name: click, length: 0.25}
)",
                                      "assets.yaml"));
    return c;
}

class AudioTest : public ::testing::Test {
  protected:
    TestWorld w{clips()};
    engine::HeadlessAudio& audio() { return *engine::headlessAudio(w.world()); }
    // The path must lead to an object that carries an AudioSource; a child is reached with a
    // slash, as in Player/Voice.
    AudioSource& source(const std::string& path) {
        auto* o = w->resolvePath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->getComponent<AudioSource>();
    }
    // Counting from record 0 takes in the whole log of this world, so the lists below grow through
    // a test rather than start again after each look.
    std::vector<std::string> heard() { return audio().clipsSince(0, true); }
    std::vector<std::string> muted() { return audio().clipsSince(0, false); }
    // The predicate lets only an AudioClip match the name, and the static_cast relies on that.
    Ref<AudioClip> clip(const std::string& name) {
        return Ref<AudioClip>(static_cast<AudioClip*>(
            w->content().findAsset(name, [](Object* o) { return dynamic_cast<AudioClip*>(o) != nullptr; })));
    }
};

TEST_F(AudioTest, PlayOnAwakeStartsWhenTheSourceIsSwitchedOnOrItsObjectActivated) {
    w.loadYaml(R"(
scene: T
objects:
  - name: Awake
    components: [AudioSource: {clip: beep}]
  - name: Quiet
    components: [AudioSource: {clip: beep, playOnAwake: false}]
  - name: Later
    active: false
    components: [AudioSource: {clip: music}]
)");
    // Loading the scene is enough to start Awake. Quiet has playOnAwake off and Later is inactive,
    // so neither adds a record yet.
    EXPECT_EQ(heard(), (std::vector<std::string>{"beep"}));
    EXPECT_EQ(audio().played()[0].object, "Awake");
    EXPECT_FALSE(audio().played()[0].oneShot);
    EXPECT_TRUE(source("Awake").isPlaying());
    EXPECT_FALSE(source("Quiet").isPlaying());

    auto* later = w->resolvePath("Later");
    later->setActive(true);
    EXPECT_EQ(heard(), (std::vector<std::string>{"beep", "music"}));
    EXPECT_TRUE(source("Later").isPlaying());
    later->setActive(false);
    EXPECT_FALSE(source("Later").isPlaying());

    // Switching the component off stops it; on again starts the clip from its beginning.
    AudioSource& awake = source("Awake");
    // 30 frames are 0.5 s, half of the 1 s beep, so a restart can be told from a resume below.
    w.frames(30);
    awake.setEnabled(false);
    EXPECT_FALSE(awake.isPlaying());
    awake.setEnabled(true);
    // The third start, after beep and music: switching the component on again is logged like any
    // other.
    EXPECT_EQ(heard().size(), 3u);
    // A clip that went on from 0.5 s would have ended after 30 more frames. Still playing at 59
    // and over at 60 shows that it began again.
    w.frames(59);
    EXPECT_TRUE(awake.isPlaying());
    w.frames(1);
    EXPECT_FALSE(awake.isPlaying());

    // The quiet source never started by itself.
    for (const auto& p : audio().played()) EXPECT_NE(p.object, "Quiet");
}

// A non-looping clip plays for its length of unscaled time, whatever the time scale.
TEST(AudioPlayback, IsPlayingEndsAfterTheClipLengthInUnscaledTime) {
    // At scale 0 scaled time stands still, so a source that followed it would never finish.
    for (float scale : {1.0f, 0.1f, 0.0f}) {
        SCOPED_TRACE(scale);
        TestWorld t{clips()};
        t.loadYaml(R"(
scene: T
objects:
  - name: S
    components: [AudioSource: {clip: music, playOnAwake: false}]
)");
        Time::setTimeScale(scale);
        auto& s = *t->resolvePath("S")->getComponent<AudioSource>();
        t.frames(1);
        s.play();
        t.frames(119);  // 2 s clip: 119 frames of 1/60 s in
        EXPECT_TRUE(s.isPlaying());
        // 119 frames come to about 1.983 s, one frame short of the 2 s clip, and the next frame
        // ends it.
        EXPECT_NEAR(s.time(), 119.0f / 60.0f, 1e-4f);
        t.frames(1);
        EXPECT_FALSE(s.isPlaying());
        // A source that has finished reports position 0, not the length of its clip.
        EXPECT_EQ(s.time(), 0.0f);
    }
}

TEST_F(AudioTest, ALoopingClipPlaysUntilStopped) {
    w.loadYaml(R"(
scene: T
objects:
  - name: S
    components: [AudioSource: {clip: click, loop: true}]
)");
    AudioSource& s = source("S");
    w.seconds(10);
    EXPECT_TRUE(s.isPlaying());
    // 10 s are 40 whole rounds of the 0.25 s clip, so the expected position is 0. The tolerance of
    // 0.02 s leaves room for a little over one frame.
    EXPECT_NEAR(s.time(), std::fmod(10.0f, 0.25f), 0.02f);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    // It started once: looping is not a new start.
    EXPECT_EQ(heard(), (std::vector<std::string>{"click"}));
    // Stopping twice or a stopped source is harmless; play restarts it.
    s.stop();
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(heard().size(), 2u);
}

TEST_F(AudioTest, OneShotsAreLoggedAsSuchAndLeaveTheMainClipAlone) {
    w.loadYaml(R"(
scene: T
objects:
  - name: Player
    children:
      - name: Voice
        components: [AudioSource: {clip: music, playOnAwake: false}]
)");
    AudioSource& s = source("Player/Voice");
    s.playOneShot(clip("beep"));
    s.playOneShot(clip("click"), 0.5f);
    // One-shots on their own do not count as playing; only the main clip does.
    EXPECT_FALSE(s.isPlaying());
    s.play();
    s.playOneShot(clip("beep"));
    EXPECT_TRUE(s.isPlaying());
    // The records stand in the order of the calls: beep, click at half volume, music from play,
    // then beep again over the music.
    const auto& p = audio().played();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].clip, "beep");
    EXPECT_TRUE(p[0].oneShot);
    EXPECT_EQ(p[0].object, "Player/Voice");
    EXPECT_FLOAT_EQ(p[1].volume, 0.5f);
    EXPECT_FALSE(p[2].oneShot);
    EXPECT_EQ(p[2].clip, "music");
    EXPECT_TRUE(p[3].oneShot);
    // An empty clip plays nothing.
    s.playOneShot(Ref<AudioClip>());
    EXPECT_EQ(audio().played().size(), 4u);
}

// Every reason a start cannot be heard, one at a time.
TEST(AudioPlayback, WhatStartsWhileSomethingSilencesItIsLoggedMuted) {
    struct Case {
        const char* name;
        // Applied between two starts of the same source. The lambdas capture nothing, which is
        // what lets them convert to a plain function pointer.
        void (*silence)(AudioSource&);
    };
    const Case cases[] = {
        {"listener volume 0", [](AudioSource&) { AudioListener::setVolume(0.0f); }},
        {"listener paused", [](AudioSource&) { AudioListener::setPause(true); }},
        {"source volume 0", [](AudioSource& s) { s.volume = 0.0f; }},
        {"source muted", [](AudioSource& s) { s.mute = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case brings the listener back to full volume and unpaused, so one
        // case's silence cannot hide the next one's.
        TestWorld t{clips()};
        t.loadYaml(R"(
scene: T
objects:
  - name: S
    components: [AudioSource: {clip: beep, playOnAwake: false}]
)");
        auto& s = *t->resolvePath("S")->getComponent<AudioSource>();
        auto& a = *engine::headlessAudio(t.world());
        s.play();
        c.silence(s);
        s.play();
        s.playOneShot(s.clip);
        // Only the start made before the silencing is heard. The later play and the one-shot are
        // still logged, both as muted.
        EXPECT_EQ(a.clipsSince(0, true), (std::vector<std::string>{"beep"}));
        EXPECT_EQ(a.clipsSince(0, false), (std::vector<std::string>{"beep", "beep"}));
    }
}

TEST_F(AudioTest, PauseHoldsPlaybackTimeAndTheSettingsBelongToTheWorld) {
    w.loadYaml(R"(
scene: T
objects:
  - name: S
    components: [AudioSource: {clip: beep}]
)");
    AudioSource& s = source("S");
    w.frames(30);
    AudioListener::setPause(true);
    // Five seconds is far longer than the clip, yet the source stays at 0.5 s and still counts as
    // playing. The 29 and 1 frames after the pause complete its 60.
    w.seconds(5);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.5f, 1e-4f);
    AudioListener::setPause(false);
    w.frames(29);
    EXPECT_TRUE(s.isPlaying());
    w.frames(1);
    EXPECT_FALSE(s.isPlaying());

    // The volume is clamped to 0..1.
    AudioListener::setVolume(2.0f);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::setVolume(-1.0f);
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    // Volume 0 and paused both differ from a new world's settings, so a reset by the scene change
    // would show.
    AudioListener::setPause(true);

    // They outlive a scene change, not the world.
    w.loadYaml("scene: U\nobjects: []\n", "u.yaml");
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_TRUE(AudioListener::paused());
}

TEST(AudioListenerSettings, StartAtFullVolumeUnpausedInEveryNewWorld) {
    {
        // The inner block ends the first world before the second is made.
        TestWorld first;
        AudioListener::setVolume(0.0f);
        AudioListener::setPause(true);
    }
    TestWorld second;
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_FALSE(AudioListener::paused());
}

TEST_F(AudioTest, ASwitchedOffSourcePlaysNothingAndSaysSo) {
    w.loadYaml(R"(
scene: T
objects:
  - name: S
    active: false
    components: [AudioSource: {clip: beep}]
)");
    // An inactive object is still found by its path, so the calls reach a source that is switched
    // off.
    AudioSource& s = source("S");
    s.play();
    s.playOneShot(clip("beep"));
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(audio().played().empty());
    EXPECT_TRUE(w.logged("S: AudioSource.play: the source is switched off"));
    EXPECT_TRUE(w.logged("S: AudioSource.playOneShot: the source is switched off"));
}

TEST(AudioContent, RefusesClipsWithoutAUsableLengthAndSourcesWithAVolumeOutOfRange) {
    auto c = engine::Content::empty(testing_support::sourcePath("tests/fixtures"));
    // NaN compares false with every number, so a check for negative lengths alone would let the
    // second text through.
    for (const char* bad : {"audioClips: [{name: a, length: -1}]", "audioClips: [{name: a, length: .nan}]"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(c->loadAssets(engine::yaml::parse(bad, "assets.yaml")), engine::yaml::Error);
    }
    TestWorld t;
    auto err =
        t.tryLoadYaml("scene: T\nobjects:\n  - name: S\n    components: [AudioSource: {volume: 1.5}]\n");
    // An assertion that ends the test, because the error text is read through err on the next
    // line.
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("volume"), std::string::npos) << *err;
}

}  // namespace
