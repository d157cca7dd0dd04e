#pragma once
// Replays: a played session written as a scenario that plays it again.
//
// A replay is two files: a scenario (YAML, run by `streetline run` like any other) and its input
// file beside it (engine/ReplayFormat.h: every frame's exact frame time and input, and the world's
// digest every second). The scenario holds what the session started from:
//
//   replay: {version: 0.1.0, content: 8f0c2a11d3b4e5f6, input: session.input}
//   scene: Level3           # the scene the recording starts in (its load), or file: a scene file
//   seed: 1
//   frame: 0.0166667        # the first frame's time (each frame plays its own)
//   prefs: {Cash: 100, Level: 2.5, Name: "x"}   # the whole store where it started
//   steps:
//     - replay: all         # plays every recorded frame (or a number of them), checking each digest
//
// `version` is the game's that recorded it and `content` a hash of its content folder; another
// version or content is refused at once (ScenarioRunner::Options::force replays it anyway, and the
// digests then say where it parts). The input file also holds what the scene load found beyond
// the store (the clock, the random state, the statics, the cursor, the screen), which the replay
// puts back before it loads the scene. A digest that differs fails the replay at its second,
// naming the first object and field (or store key) that differs.
//
// A ReplayRecorder records a world: the world's input backend goes through it (tap) and it is
// installed as a system. It always keeps the session since the last scene load (a bug report
// saves that); a recording started with start() keeps going across scene loads until save().
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ReplayDigest.h"
#include "engine/ReplayFormat.h"
#include "engine/World.h"
#include "engine/yaml/Yaml.h"

namespace engine {

// The game's version, as the recordings carry it.
std::string gameVersion();
// A hash of a content folder (every file's path and bytes), 16 hex digits.
std::string contentHash(const std::string& root);
// The input file beside a replay's scenario: "a/session.yaml" -> "a/session.input".
std::string replayInputPath(const std::string& scenarioPath);

class ReplayRecorder final : public System {
  public:
    struct Options {
        uint64_t seed = 1;
        std::string contentRoot;
        // Seconds between digests (of unscaled time); the digest is taken before the first frame
        // of each new second.
        double digestEvery = 1.0;
    };
    explicit ReplayRecorder(Options options);
    ~ReplayRecorder() override;

    // The backend the world reads: it passes `inner`'s input on and records it.
    std::unique_ptr<platform::InputBackend> tap(std::unique_ptr<platform::InputBackend> inner);
    // Made first, its tap given to the world as its input, then installed into the world
    // (World::install): it starts keeping the session at the world's first scene load.

    // A recording kept across scene loads, from the last scene load on (so that it can be played
    // from a scene load). Nothing when one runs already.
    void start();
    bool recording() const { return recording_ != nullptr; }
    // The next scene load reads this scene file (not a scene of the list): a replay that starts
    // there loads the file too.
    void loadingFile(const std::string& path) { loadingFile_ = path; }
    // Writes the recording (or, with since = SceneLoad, the session since the last scene load) as
    // `path` (a scenario) and its input file beside it, and ends the recording. The error text,
    // or "" when written.
    enum class Since { RecordingStart, SceneLoad };
    std::string save(World& world, const std::string& path, Since since = Since::RecordingStart);
    // The front end told the game whether a capture's file name is taken (a replay answers the
    // same).
    void captureAnswered(const std::string& fileName, bool taken);
    // Bytes the recording (or the session since the scene load) takes so far.
    size_t bytes() const;
    uint64_t frames() const;

    // System
    void sceneChanged(World& world) override;
    void beginFrame(World& world) override;

  private:
    struct Session;
    class Tap;
    void beforeFrame(World& world);
    void polled(const platform::InputState& state) { polled_ = state; }

    Options options_;
    World* world_ = nullptr;
    std::unique_ptr<Session> sinceLoad_, recording_;
    platform::InputState polled_;
    double nextDigest_ = 0;
    std::string contentHash_;
    std::string loadingFile_;
};

// The input backend a replay plays through: each frame's recorded input.
class ReplayInput final : public platform::InputBackend {
  public:
    void set(const platform::InputState& s) { next_ = s; }
    void poll(platform::InputState& state) override;

  private:
    platform::InputState next_;
};

class ReplayMismatch : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A replay read from its files, ready to play into a world. The input file is checked whole when
// it is opened and decoded again record by record as it plays.
class ReplayPlayback {
  public:
    // Reads and checks the input file (ReplayError with the byte at fault).
    explicit ReplayPlayback(const std::string& inputPath);
    const ReplayStart& start() const { return start_; }
    uint64_t frameCount() const { return frameCount_; }
    uint64_t digestCount() const { return digestSeconds_.size(); }
    // The world's unscaled time at each digest.
    const std::vector<double>& digestSeconds() const { return digestSeconds_; }
    // The input backend for the world (pass it in WorldOptions::input).
    std::unique_ptr<platform::InputBackend> input();
    // Puts back the start (clock, random state, statics, cursor, screen) into a new world, before
    // its scene loads, and answers the world's questions to its front end as recorded.
    void applyStart(World& world);
    // Plays the next frame through `runFrame(dt)` after checking the digests due before it;
    // false at the end (after the last digests were checked). ReplayMismatch on a digest that
    // differs.
    bool playFrame(World& world, const std::function<void(float dt)>& runFrame);
    // Checks the digests due now (before the next frame).
    void checkDigests(World& world);
    bool done() const { return pending_ == ReplayReader::Next::End; }
    size_t framesPlayed() const { return framesPlayed_; }
    size_t digestsChecked() const { return digestsChecked_; }
    // The input of the frame played last (for an overlay), or nullptr before the first.
    const platform::InputState* lastInput() const { return framesPlayed_ ? &last_.input : nullptr; }

  private:
    std::string name_;
    std::string bytes_;
    ReplayStart start_;
    uint64_t frameCount_ = 0;
    std::vector<double> digestSeconds_;
    std::unique_ptr<ReplayReader> reader_;
    ReplayReader::Next pending_ = ReplayReader::Next::End;
    ReplayFrame last_;
    std::deque<std::pair<std::string, bool>> answers_;  // for the frame being played
    ReplayInput* input_ = nullptr;
    size_t framesPlayed_ = 0, digestsChecked_ = 0;
};

// A replay's scenario read for watching it: its scene (or scene file), seed, the store it starts
// from and its input. Another version or content is refused (yaml::Error at its place) unless
// forced; a bad input file throws ReplayError.
struct ReplayScenario {
    std::string scene, file;
    uint64_t seed = 1;
    std::unique_ptr<platform::KeyValueStore> store;
    std::shared_ptr<ReplayPlayback> playback;
};
ReplayScenario openReplayScenario(const std::string& path, const std::string& contentRoot, bool force);

// Checks a replay's `replay: {version, content, input}` and reads its input file (relative to the
// scenario at `path`); fails at the node at fault.
std::shared_ptr<ReplayPlayback> openReplayInput(const yaml::Node& replay, const std::string& path,
                                                const std::string& contentRoot, bool force);

void registerReplayScenarios();

}  // namespace engine
