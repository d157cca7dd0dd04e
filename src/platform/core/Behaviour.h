#pragma once
// Behaviour: a component with an enabled flag, the frame hooks and timed calls and routines.
// Every hook is empty by default; the runtime only walks the behaviours that override the
// per-frame hooks (see Registry).
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/OpKey.h"
#include "platform/core/Routine.h"

namespace platform {

class Collider;
struct Collision;
class Gui;
struct OpInfo;

using CallThunk = void (*)(Component&, const OpKey&);

class Behaviour : public Component {
  public:
    bool enabled() const { return (flags() & kEnabled) != 0; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return (flags() & kRunnable) == kRunnable; }

    // Hooks, in the order the runtime calls them over a component's life.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onGui(Gui& gui) {}
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerStay(Collider& other) {}
    virtual void onTriggerExit(Collider& other) {}
    virtual void onCollisionEnter(const Collision& collision) {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Timed calls of this behaviour's own operations, in game time. They belong to the behaviour:
    // destroying it drops them; disabling it does not.
    template <class T, class R>
    void invoke(R (T::*op)(), float delay) {
        scheduleCall(OpKey::of(op), &thunk<T, R>, delay, -1.0f);
    }
    template <class T, class R>
    void invokeRepeating(R (T::*op)(), float firstDelay, float every) {
        scheduleCall(OpKey::of(op), &thunk<T, R>, firstDelay, every);
    }
    template <class T, class R>
    void cancelInvoke(R (T::*op)()) {
        cancelCalls(OpKey::of(op));
    }
    template <class T, class R>
    bool isInvoking(R (T::*op)()) const {
        return hasCalls(OpKey::of(op));
    }
    // The same by operation name, through the registry. A name the class lacks is a no-op with one
    // diagnostic line.
    void invoke(std::string_view op, float delay);
    void invokeRepeating(std::string_view op, float firstDelay, float every);
    void cancelInvoke(std::string_view op);
    void cancelInvoke();  // every timed call of this behaviour
    bool isInvoking(std::string_view op) const;
    bool isInvoking() const;

    // Waiting routines.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

  private:
    template <class T, class R>
    static void thunk(Component& c, const OpKey& key) {
        (static_cast<T&>(c).*(key.as<T, R>()))();
    }
    void scheduleCall(const OpKey& key, CallThunk thunk, float delay, float every);
    void cancelCalls(const OpKey& key);
    bool hasCalls(const OpKey& key) const;
    const OpInfo* findOp(std::string_view op, const char* what) const;
};

}  // namespace platform
