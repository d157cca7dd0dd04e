#pragma once
// World: the running app. It owns the scene's objects, time, the timed-call queue, routines, the
// store and the backends, and runs one frame at a time in a fixed order:
//
//   1 input snapshot   2 time   3 start   4 physics steps (fixedUpdate, backend step, contacts)
//   5 update   6 timed calls and routines   7 animation   8 lateUpdate   9 draw and onGui
//   10 end of frame: queued destroys, then a pending scene change
//
// Every hook call is isolated: an exception (a MissingReference or any other) logs one line naming
// the object, the component and the hook, and the frame goes on.
//
// The world keeps the scene's hierarchy, the active and enabled states and the destroying of
// objects itself; the rest lives in parts it owns and uses one way (none of them knows the world):
// FrameClock (time and the fixed steps), Dispatch (the per-frame hook lists and the lifecycle
// hooks), Routines, ObjectIndex (the name, tag and type buckets and the look-ups), Staging (new
// objects and copies outside the scene), SceneLoads (scene changes asked for and not made yet) and
// the Scheduler. Scripted input (ScriptedInput.h) is only the default input backend.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Dispatch.h"
#include "engine/FrameClock.h"
#include "engine/HookGuard.h"
#include "engine/ObjectIndex.h"
#include "engine/Routines.h"
#include "engine/SceneLoads.h"
#include "engine/Scheduler.h"
#include "engine/Staging.h"
#include "engine/yaml/Yaml.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Service.h"
#include "platform/core/Template.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/KeyValueStore.h"

namespace engine {

class Content;
class ScriptedInput;
class World;

// A runtime service that takes part in the frame (physics, animation, audio, drawing). Every
// method is optional.
class System {
  public:
    virtual ~System() = default;
    // Step 4, after fixedUpdate, once per physics step.
    virtual void physicsStep(World& world, float dt) {}
    // Step 7.
    virtual void animate(World& world, float dt) {}
    // Step 9, before the immediate-mode pass.
    virtual void draw(World& world) {}
    // After the old scene went and before the new one wakes up.
    virtual void sceneChanged(World& world) {}
    // A component is about to go (end of frame or scene change).
    virtual void componentDestroyed(World& world, platform::Component& component) {}
    // After steps 1 and 2 (this frame's input and time), before step 3.
    virtual void beginFrame(World& world) {}
};

struct WorldOptions {
    std::shared_ptr<Content> content;                // scene list, assets, templates
    std::unique_ptr<platform::KeyValueStore> store;  // default: a MemoryStore
    std::unique_ptr<platform::InputBackend> input;   // default: a ScriptedInput
    // The scripted input behind `input` when that passes one on (a recorder's tap), for the
    // scenario steps that drive it.
    ScriptedInput* scriptedInput = nullptr;
    uint64_t seed = 1;
    int screenWidth = 1280;
    int screenHeight = 720;
};

class World final : public platform::Runtime, private SceneLoads::Host {
  public:
    explicit World(WorldOptions options = {});
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Runs one frame of `dt` seconds of real time.
    void frame(float dt);

    // Loads a scene of the list (by name, alias or number) or a scene file at once, outside any
    // frame; returns the error text, or nullopt on success. Nothing changes on failure.
    std::optional<std::string> loadSceneNow(std::string_view nameOrAlias);
    std::optional<std::string> loadSceneFile(const std::string& path);
    std::optional<std::string> loadSceneDocument(const yaml::Document& doc);

    Content& content() { return *content_; }
    // How many frames a background load builds over before it switches in (2 or more; 3 unless
    // set): its progress climbs in even steps to 0.9, and the scene switches in the frame after.
    void setBackgroundLoadFrames(int frames) { sceneLoads_.setFrames(frames); }
    int backgroundLoadFrames() const { return sceneLoads_.frames(); }
    ScriptedInput* scriptedInput() { return scripted_; }
    void addSystem(System* system) { systems_.push_back(system); }
    // Takes ownership of a system and adds it (systems go after the scene, in reverse order).
    template <class S>
    S& install(std::unique_ptr<S> system) {
        S& s = *system;
        addSystem(&s);
        ownedSystems_.push_back(std::move(system));
        return s;
    }
    // Makes `service` the world's implementation of the service interface S (not owned).
    template <class S>
    void provide(S* service) {
        services_[platform::serviceKey<S>()] = service;
    }
    // The immediate-mode GUI that onGui hooks draw into in step 9 (none: the pass is skipped).
    void setGui(platform::Gui* gui) { gui_ = gui; }
    bool quitRequested() const { return quitRequested_; }
    // Forgets a quit request (a driver that starts the game again after it asked to quit).
    void clearQuitRequest() { quitRequested_ = false; }
    // True while a scene is being freed whole (an unload that leaves nothing of it): its
    // components go without any further callbacks.
    bool freeingWholeScene() const { return freeingAll_; }
    // Live objects of the running scene, in creation order.
    std::vector<platform::GameObject*> objects() const { return index_.objects(); }
    const std::vector<platform::GameObject*>& roots() const { return roots_; }
    // A template of the running scene (scene file or shared), by name.
    const platform::Template* findTemplate(std::string_view name) const;
    // Resolves "Parent/Child" from the scene root, active or not.
    platform::GameObject* resolvePath(std::string_view path) const { return index_.resolvePath(path); }
    platform::InputState& inputState() { return input_; }
    size_t pendingTimedCalls() const { return scheduler_.size(); }

    // The clock whole, for a recording's start and its replay.
    FrameClock::Saved saveClock() const { return clock_.save(); }
    void restoreClock(const FrameClock::Saved& saved) { clock_.restore(saved); }

    // platform::Runtime
    const platform::TimeState& timeState() const override { return clock_.state(); }
    void setTimeScale(float scale) override { clock_.setTimeScale(scale); }
    void setFixedDeltaTime(float seconds) override { clock_.setFixedDeltaTime(seconds); }
    platform::GameObject& createObject(std::string name) override;
    platform::Component& addComponent(platform::GameObject& object, const platform::TypeInfo& type) override;
    void setActive(platform::GameObject& object, bool active) override;
    void setEnabled(platform::Behaviour& behaviour, bool enabled) override;
    void setParent(platform::Transform& child, platform::Transform* parent, bool keepWorld) override;
    void setName(platform::GameObject& object, std::string name) override;
    void setTag(platform::GameObject& object, std::string tag) override;
    void destroy(platform::GameObject& object, float delay) override;
    void destroy(platform::Component& component, float delay) override;
    platform::GameObject* find(std::string_view nameOrPath) override { return index_.find(nameOrPath); }
    platform::GameObject* findWithTag(std::string_view tag) override { return index_.findWithTag(tag); }
    std::vector<platform::GameObject*> findAllWithTag(std::string_view tag) override {
        return index_.findAllWithTag(tag);
    }
    platform::Component* findObjectOfType(bool (*accepts)(platform::Component*)) override {
        return index_.findObjectOfType(accepts);
    }
    std::vector<platform::Component*> findObjectsOfType(bool (*accepts)(platform::Component*)) override {
        return index_.findObjectsOfType(accepts);
    }
    // The same into `out` (cleared first), which keeps its room from call to call.
    void findObjectsOfType(bool (*accepts)(platform::Component*), std::vector<platform::Component*>& out) {
        index_.findObjectsOfType(accepts, out);
    }
    size_t countWithTag(std::string_view tag) override { return index_.countWithTag(tag); }
    platform::GameObject& instantiate(const platform::GameObject& source, const platform::Vector3* position,
                                      const platform::Quaternion* rotation,
                                      platform::Transform* parent) override;
    void schedule(platform::Component& owner, const platform::OpKey& key, platform::CallThunk thunk,
                  const platform::OpInfo* op, float delay, float every) override;
    void cancel(platform::Component& owner, const platform::OpKey* key) override;
    bool isScheduled(const platform::Component& owner, const platform::OpKey* key) const override;
    platform::RoutineId startRoutine(platform::Behaviour& owner, platform::Routine routine) override {
        return routines_.start(owner, std::move(routine));
    }
    void stopRoutine(platform::Behaviour& owner, platform::RoutineId id) override {
        routines_.stop(owner, id);
    }
    void stopAllRoutines(platform::Behaviour& owner) override { routines_.stopAllOf(owner); }
    void suspendRoutine(platform::RoutineId id, float seconds, bool nextFrame) override {
        routines_.suspend(id, seconds, nextFrame);
    }
    void loadScene(std::string_view name) override;
    void loadScene(int index) override;
    std::shared_ptr<platform::AsyncOperation> loadSceneAsync(std::string_view name) override;
    std::shared_ptr<platform::AsyncOperation> loadSceneAsync(int index) override;
    const std::string& activeSceneName() const override { return sceneName_; }
    int activeSceneIndex() const override { return sceneIndex_; }
    int sceneCount() const override;
    platform::KeyValueStore& store() override { return *store_; }
    platform::RandomSource& random() override { return random_; }
    const platform::InputState& input() const override { return input_; }
    int screenWidth() const override { return screenWidth_; }
    int screenHeight() const override { return screenHeight_; }
    // The screen follows the window (desktop front end); sizes below 1 are ignored.
    void setScreenSize(int width, int height) {
        if (width > 0 && height > 0) screenWidth_ = width, screenHeight_ = height;
    }
    void quit() override { quitRequested_ = true; }
    platform::Service* service(const void* key) const override {
        auto it = services_.find(key);
        return it == services_.end() ? nullptr : it->second;
    }

    // Used by the scene loader: objects built outside the running scene (not live, no hooks) and
    // their commit into it. A staged hierarchy that is not committed is freed with discardStaged.
    platform::GameObject& createStaged(std::string name, platform::GameObject* parent);
    platform::Component& addStagedComponent(platform::GameObject& object, const platform::TypeInfo& type);
    void discardStaged(platform::GameObject& root);
    // Copies a hierarchy into a new staged one (refs inside it remapped).
    platform::GameObject& cloneStaged(const platform::GameObject& source);

    // Calls `fn` as hook `hook` of `c`, logging any exception as one line.
    template <class F>
    void guard(const platform::Component& c, const char* hook, F&& fn) {
        guardHook(c, hook, std::forward<F>(fn));
    }

  private:
    friend class SceneLoader;

    void registerLive(platform::GameObject& root);
    void registerComponent(platform::Component& c);
    void wake(platform::GameObject& root);
    void commit(platform::GameObject& root, bool asRoot);
    void refreshActive(platform::GameObject& object);
    void collectPreorder(platform::GameObject& root, std::vector<platform::GameObject*>& out) const;
    void destroyNow(platform::GameObject& object, bool hooks);
    void destroyComponentNow(platform::Component& c, bool hooks);
    void freeObject(platform::GameObject& object);
    void freeComponent(platform::Component& c);
    void unindex(platform::GameObject& object);
    bool scheduleDestroy(platform::Handle target, float delay);
    void flushDestroys();
    void runTimed();
    void compactLists();
    void reap();
    void unloadScene();
    bool fire(const Scheduler::Entry& e);
    // SceneLoads::Host
    std::optional<std::string> build(SceneLoads::Load& load) override;
    void discard(StagedScene& staged) override;
    void switchTo(SceneLoads::Load& load) override;

    std::shared_ptr<Content> content_;
    std::unique_ptr<platform::KeyValueStore> store_;
    std::unique_ptr<platform::InputBackend> inputBackend_;
    ScriptedInput* scripted_ = nullptr;
    platform::InputState input_;
    platform::RandomSource random_;
    FrameClock clock_;
    int screenWidth_;
    int screenHeight_;
    bool quitRequested_ = false;
    std::vector<System*> systems_;
    std::vector<std::unique_ptr<System>> ownedSystems_;
    std::unordered_map<const void*, platform::Service*> services_;
    platform::Gui* gui_ = nullptr;

    // The running scene.
    std::string sceneName_;
    int sceneIndex_ = -1;
    std::vector<platform::GameObject*> roots_;
    std::vector<platform::GameObject*> templateRoots_;
    std::unordered_map<std::string, platform::Template> templates_;
    Staging staging_;
    ObjectIndex index_;

    Dispatch dispatch_;
    bool listsDirty_ = false;  // something went: the lists and indices need their upkeep

    std::vector<platform::Handle> destroyQueue_;
    // Objects and components that went this frame: their handles are released at once, their
    // memory after the lists have dropped them (so no removal searches a list).
    std::vector<platform::GameObject*> deadObjects_;
    std::vector<platform::Component*> deadComponents_;
    bool freeingAll_ = false;  // a scene goes whole: frees skip the per-entry index upkeep
    Scheduler scheduler_;
    Routines routines_{scheduler_, clock_.state()};
    SceneLoads sceneLoads_{*this, *content_};
};

}  // namespace engine
