#pragma once
// Runtime: what the running world offers the platform layer. Game code never sees this class; it
// uses the components and the small static facades (Time, SceneManager, Prefs, Input, Random),
// which forward here. Exactly one world is current at a time.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/OpKey.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace platform {

class Object;
class GameObject;
class Component;
class Behaviour;
class Transform;
class KeyValueStore;
class RandomSource;
class AsyncOperation;
class Service;
struct TypeInfo;
struct OpInfo;
struct Template;
struct Vector3;
struct Quaternion;
struct InputState;

using CallThunk = void (*)(Component&, const OpKey&);

class Runtime {
  public:
    virtual ~Runtime();
    static Runtime* current() { return current_; }
    // The current world; throws std::logic_error when there is none.
    static Runtime& require();

    // Time.
    virtual const TimeState& timeState() const = 0;
    virtual void setTimeScale(float scale) = 0;
    virtual void setFixedDeltaTime(float seconds) = 0;

    // Objects.
    virtual GameObject& createObject(std::string name) = 0;
    virtual Component& addComponent(GameObject& object, const TypeInfo& type) = 0;
    virtual void setActive(GameObject& object, bool active) = 0;
    virtual void setEnabled(Behaviour& behaviour, bool enabled) = 0;
    virtual void setParent(Transform& child, Transform* parent, bool keepWorld) = 0;
    virtual void setName(GameObject& object, std::string name) = 0;
    virtual void setTag(GameObject& object, std::string tag) = 0;
    virtual void destroy(GameObject& object, float delay) = 0;
    virtual void destroy(Component& component, float delay) = 0;
    virtual GameObject* find(std::string_view nameOrPath) = 0;
    virtual GameObject* findWithTag(std::string_view tag) = 0;
    virtual std::vector<GameObject*> findAllWithTag(std::string_view tag) = 0;
    virtual Component* findObjectOfType(bool (*accepts)(Component*)) = 0;
    // Every accepted component on an active object not being removed, in creation order.
    virtual std::vector<Component*> findObjectsOfType(bool (*accepts)(Component*)) = 0;
    // Active objects with `tag` whose removal has not been asked for.
    virtual size_t countWithTag(std::string_view tag) = 0;
    // The objects filed under `tag`, in creation order, without a copy: inactive and destroyed
    // ones among them (keep those whose activeInHierarchy() is true). Valid until the scene's
    // structure next changes (see structureVersion).
    virtual std::span<GameObject* const> taggedObjects(std::string_view tag) = 0;
    // Whether some component `accepts` takes, on an active object whose removal was not asked
    // for, passes `test` (called with `context`); stops at the first that does. No order.
    virtual bool anyObjectOfType(bool (*accepts)(Component*), bool (*test)(Component&, const void* context),
                                 const void* context) = 0;
    virtual GameObject& instantiate(const GameObject& source, const Vector3* position,
                                    const Quaternion* rotation, Transform* parent) = 0;

    // Timed calls. `every` < 0 for a single call. An OpInfo is given for calls by name.
    virtual void schedule(Component& owner, const OpKey& key, CallThunk thunk, const OpInfo* op, float delay,
                          float every) = 0;
    virtual void cancel(Component& owner, const OpKey* key) = 0;  // nullptr: all of the owner's
    virtual bool isScheduled(const Component& owner, const OpKey* key) const = 0;

    // Routines.
    virtual RoutineId startRoutine(Behaviour& owner, Routine routine) = 0;
    virtual void stopRoutine(Behaviour& owner, RoutineId id) = 0;
    virtual void stopAllRoutines(Behaviour& owner) = 0;
    virtual void suspendRoutine(RoutineId id, float seconds, bool nextFrame) = 0;

    // Scenes.
    virtual void loadScene(std::string_view name) = 0;
    virtual void loadScene(int index) = 0;
    virtual std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name) = 0;
    virtual std::shared_ptr<AsyncOperation> loadSceneAsync(int index) = 0;
    virtual const std::string& activeSceneName() const = 0;
    virtual int activeSceneIndex() const = 0;
    virtual int sceneCount() const = 0;

    // Services.
    virtual KeyValueStore& store() = 0;
    virtual RandomSource& random() = 0;
    virtual const InputState& input() const = 0;
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual void quit() = 0;
    // The service provided under `key` (see Service.h), or nullptr.
    virtual Service* service(const void* key) const = 0;

    // A number that changes whenever something a look-up could see changes, in any world: an
    // object or component joins or goes, a name, tag, parent, active or enabled state changes, a
    // scene goes. It never comes back, so a cached look-up that keeps the runtime and this number
    // with its answer is stale exactly when either differs. The runtime calls structureChanged.
    static uint64_t structureVersion() { return structureVersion_; }
    static void structureChanged() { ++structureVersion_; }
    // Objects whose local pose, scale or parent changed (see Transform::watchPose), each once,
    // kept while a system asked for them. takePoseChanges gives the live ones and empties the list.
    void trackPoseChanges(bool on) { trackPoses_ = on; }
    bool tracksPoseChanges() const { return trackPoses_; }
    void takePoseChanges(std::vector<Transform*>& out);

  protected:
    static void makeCurrent(Runtime* r) {
        current_ = r;
        structureChanged();
    }

  private:
    friend class Transform;
    static inline Runtime* current_ = nullptr;
    static inline uint64_t structureVersion_ = 1;
    bool trackPoses_ = false;
    std::vector<Handle> poseChanges_;
};

}  // namespace platform
