#pragma once
// Scenarios: the test language of the game. A YAML file gives a start (a scene of the list or a
// scene file, the store's contents, a seed, a frame time) and a list of steps and expectations:
//
//   scene: Level3            # or  file: tests/fixtures/menu.yaml
//   prefs: {Cash: 100}       # the store before the start (in memory; `run --save FILE`: that file)
//   seed: 7
//   frame: 0.0166667
//   loadFrames: 3            # frames a background load builds over (progress 0.9 * k / n each)
//   paths: {guns: Canvas/HUD/Controls/FootControls/GunControls, fire: $guns/FirePistol}
//                            # names for paths: under `steps:` a plain scalar (key or value) that
//                            # starts with $name stands for that path and the rest (`$fire`,
//                            # `$guns/Mags`, `$fire/Button.interactable`); a name may use those
//                            # before it. A $ that names no alias is refused at its place; a quoted
//                            # scalar ("$5") is taken as written. Traces show the paths in full.
//   steps:
//     - frames: 10
//     - seconds: 2.5
//     - key: Escape                        # goes down in the next frame (the step runs it)
//     - touch: [640, 360]                  # a tap: begins in the next frame, ends in the one after
//     - call: Player/GunFire.AimingNow     # an operation by name, as a designer-bound event does
//     - call: {op: Canvas/LevelSelection.MissionSelected, arg: 3}
//     - move: {object: Player, to: [0, 0, 12]}
//     - set: {GameManager.GameOver: true, Canvas/GameManager.oneTime: false}
//     - prefs: {Cash: 50, LevelName: "x"}   # writes keys mid-run, as another part of the game would
//     - destroy: Canvas/Dialog              # removed at the end of the frame the step runs
//     - timeScale: 0.5                      # sets the time scale (no frame runs)
//     - screen: [1920, 1080]                # the screen takes that size, as a resized window
//                                           # does: the UI is laid out for it (no frame runs)
//     - picture: after_crash                # `run --pictures DIR` writes the frame as it is to
//                                           # DIR/<scenario>-after_crash.png (no frame runs)
//     - expect: {prefs: {Cash: 300}, active: {Canvas/LevelCleared: true}, log: [LevelCleared],
//                field: {...}, static: {...}, scene: Menu, timeScale: 1,
//                logCount: {LevelCleared: 1},        # lines logged exactly N times since the last expect
//                exists: {Canvas/Dialog: false},     # an object at the path (active or not)
//                playing: {MainCamera: true}}        # the object's AudioSource is playing its clip
//
// Expected values are finite: NaN, infinities and numbers beyond the float range are refused where
// they are written, as in content.
//
// "Path.member" names an object by path and a field or operation of one of its components;
// "Path/Type.member" picks the component type. Each service area adds its own steps and
// expectations through addStep / addExpectation (engine/Services.cpp lists them).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Values.h"
#include "engine/World.h"
#include "engine/yaml/Yaml.h"
#include "platform/core/Registry.h"

namespace engine {

class ReplayPlayback;
class ReplayRecorder;

class ScenarioFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What a watcher of a run (pictures of it, `run --pictures`) is told, each with the world as it is
// at that moment: every frame run, every `expect` block before it is checked (its place,
// "file:line"), every `picture:` step (its name), the first failure (in the world it happened in,
// when there is one) and the end.
class ScenarioObserver {
  public:
    virtual ~ScenarioObserver() = default;
    virtual void frame(World& world) {}
    virtual void expectation(World& world, const std::string& place) {}
    virtual void picture(World& world, const std::string& name) {}
    virtual void failure(World& world, const std::string& message) {}
    virtual void finished(World& world, bool passed) {}
};

class ScenarioRun {
  public:
    World& world() { return *world_; }
    const std::string& file() const { return file_; }
    // Fails the scenario at `node` ("file:line:column: step N (name): message").
    [[noreturn]] void fail(const yaml::Node& node, const std::string& message) const;
    // Log lines written since the last expectation.
    const std::vector<std::string>& recentLog() const { return recentLog_; }
    float frameTime() const { return frameTime_; }
    void runFrames(int n);
    // One frame of `dt` seconds (a replay plays each frame at its recorded time).
    void runFrame(float dt);
    // The recorded session a replay scenario plays (its `replay:` start), or nullptr.
    ReplayPlayback* replay() { return replay_.get(); }
    void trace(const std::string& line);
    // Hands the frame as it is to the run's watcher as a picture named `name` (nothing without one).
    void takePicture(const std::string& name) {
        if (observer_) observer_->picture(*world_, name);
    }

    // "Path.member" / "Path/Type.member" -> the component that has `member` (a field or an
    // operation), or fails.
    struct Member {
        platform::Component* component = nullptr;
        const platform::FieldInfo* field = nullptr;
        const platform::OpInfo* op = nullptr;
    };
    Member member(const yaml::Node& at, std::string_view text, bool wantOp);
    platform::GameObject& object(const yaml::Node& at, std::string_view path);
    ReadContext readContext(const yaml::Node& at);
    // A node as the scenario wrote it (a scalar's text, else its YAML), for messages.
    static std::string text(const yaml::Node& n);
    // A finite number, or fails naming `what`.
    float number(const yaml::Node& n, const char* what) const;
    // true or false, or fails naming `what`.
    bool boolean(const yaml::Node& n, const char* what) const;
    // A list of names, or fails naming `what`.
    std::vector<std::string> names(const yaml::Node& n, const char* what) const;
    // Fails at `n` unless the list of names it gives is `seen`.
    void expectNames(const yaml::Node& n, const char* what, const std::vector<std::string>& seen) const;
    // "[a, b]", for messages.
    static std::string listText(const std::vector<std::string>& items);
    // A value of a registered enum by name, or fails naming `what`; and an enum value's name.
    template <class E>
    E enumValue(const yaml::Node& n, const char* what) const {
        int64_t x = 0;
        if (!n.isScalar() || !platform::typeDesc<E>()->enumValue(n.scalar(), x))
            fail(n, std::string(what) + ": unknown value " + text(n));
        return static_cast<E>(x);
    }
    template <class E>
    static std::string enumText(E e) {
        return platform::typeDesc<E>()->enumName(static_cast<int64_t>(e));
    }
    // `*backend`, or fails at `n` saying the world runs no headless backend for `what`.
    template <class B>
    B& headless(const yaml::Node& n, B* backend, const char* what) const {
        if (!backend) fail(n, std::string(what) + ": this world runs no headless backend for it");
        return *backend;
    }

  private:
    friend class ScenarioRunner;
    std::unique_ptr<World> world_;
    std::shared_ptr<ReplayPlayback> replay_;
    ReplayRecorder* recorder_ = nullptr;  // owned by the world
    std::string file_;
    std::string stepName_;
    size_t stepIndex_ = 0;
    float frameTime_ = 1.0f / 60.0f;
    std::vector<std::string> recentLog_;
    int64_t frameBudget_ = 0;
    int64_t framesRun_ = 0;
    std::vector<std::string>* traceOut_ = nullptr;
    std::function<void(const std::string&)> echo_;
    std::function<void(const World&, const std::string&)> echoWorld_;
    ScenarioObserver* observer_ = nullptr;
};

struct ScenarioResult {
    bool passed = false;
    std::string failure;             // the first failure, empty when passed
    std::vector<std::string> trace;  // steps and log lines, in order, without wall-clock content
};

class ScenarioRunner {
  public:
    using Step = std::function<void(ScenarioRun&, const yaml::Node& value)>;
    using Expectation = std::function<void(ScenarioRun&, const yaml::Node& value)>;
    struct Options {
        std::string contentRoot;                       // empty: Content::defaultRoot()
        std::function<void(const std::string&)> echo;  // receives trace lines as they happen
        // Receives the same lines without their frame prefix, with the world they happened in (its
        // clock and running scene), for readers that print them their own way.
        std::function<void(const World&, const std::string&)> echoWorld;
        // Called on every new world before the scenario starts (services attach here).
        std::function<void(World&)> setup;
        // Empty: the store is in memory. Otherwise the scenario plays on the save file at this path
        // (created when absent), as `streetline run --save FILE` does.
        std::string savePath;
        // Above 0: the scenario fails once it would run more frames than this (the fuzzer bounds
        // scenarios it made up this way).
        int64_t frameBudget = 0;
        // Replays recorded by another version of the game or on other content are played anyway
        // (`run --force`) instead of refused.
        bool force = false;
        // Not empty: the run is recorded from its scene load on and written there as a replay
        // (`run --record FILE`), whether it passed or not.
        std::string record;
        // Watches the run (pictures of it, `run --pictures`); not owned. Null: nobody watches.
        ScenarioObserver* observer = nullptr;
    };

    static void addStep(const std::string& name, Step step);
    static void addExpectation(const std::string& name, Expectation expectation);
    // Called after every `expect` block: services that offer "since the last expect" views (what
    // played, trigger events, ...) move their marks here.
    using ExpectHook = std::function<void(ScenarioRun&)>;
    static void addExpectHook(ExpectHook hook);
    // The names of the steps and expectations known.
    static std::vector<std::string> steps();
    static std::vector<std::string> expectations();

    // `path` may also be a folder holding a replay.yaml (a bug report).
    static ScenarioResult run(const std::string& path, const Options& options);
};

}  // namespace engine
