#pragma once
// Animator: plays an animator controller (content/animators/NAME.yaml, see AnimatorController.h)
// on its object: bool parameters, layers with weights, one current state per layer, transitions,
// root motion, CanvasGroup alpha fades and animation events.
//
// Fields: `controller` (the controller's name, e.g. `panel`) and `applyRootMotion` (default true).
// A scene file naming a controller that does not exist or is refused fails to load at that field.
//
// Binding. The animator takes up its controller in awake (or at the first call below, if that comes
// earlier): parameters get their defaults, every layer its weight and its default state at time 0,
// and the object's CanvasGroup its alpha for those states at once. A controller that cannot be had
// is logged once; the animator then does nothing and every call below reads as a default.
// setController binds another controller the same way (a fresh start). The state is kept while
// the object is inactive or the animator disabled: neither resets it.
//
// The animation step (step 7 of the frame, after update and the timed calls, before lateUpdate)
// advances every enabled animator of an active object, in creation order, by the frame's game
// time (deltaTime; a controller with `time: unscaled` takes unscaledDeltaTime). When that time is
// 0 (time scale 0) nothing happens at all: no transition fires, no event, no motion. Otherwise,
// for each layer in order:
//   - Parameters set before the step (in update, a timed call, a button) are seen by it: a
//     transition whose conditions hold fires at the start of the step, and its target plays for
//     the whole frame time. A transition with an exit time fires at the exact moment within the
//     step when the state's time reaches length x exitTime (within 1e-5 s) and the remainder of the
//     step goes to the target; the state's time is not wrapped by loops, so once that moment has
//     passed the transition fires as soon as its conditions hold. The first transition that can fire earliest
//     wins; at equal moments the one listed first (`any` transitions before the state's own). A transition
//     from `any` never fires into the state that is current or being faded into. At most 16 transitions fire
//     per layer per step.
//   - A transition with duration 0 switches at once. With a duration d, both states play for d
//     seconds (their times, events and root motion go on; alpha and root-motion speed blend
//     linearly from the old state to the new) and no other transition is considered meanwhile.
//     During those d seconds the CURRENT state is still the old one: currentStateName and
//     isInState report it, and the new one becomes current when the fade is complete. So a panel
//     whose "Open" state is entered at the end of its fade-in reports "Open" only when fully open.
//   - Root motion: the state's rootMotion speed (m/s) x the layer weight, summed over the layers,
//     moves the object along its own forward axis (only with applyRootMotion); for a controller
//     that names a model (a body playing its clips) along that axis levelled, over the ground,
//     however the body leans or looks up or down. Such a body does not go through walls: rays
//     at knee and chest height (0.5 and 1.4 units up) stop it 0.4 units short of any collider of
//     another object ahead (triggers and the "Ignore Raycast" layer aside; its own colliders and
//     its children's are passed over), and it runs on the spot there.
//   - Alpha: each layer whose state fades sets alpha = lerp(alpha so far, its value, layer weight),
//     starting from the CanvasGroup's present alpha; a state's value goes linearly from `from` at
//     time 0 to `to` at its length (for a looping state, over every loop; a state of length 0 holds
//     `to`). A fade without `from` starts at the layer's value when the state was entered, so a
//     panel closed halfway through its fade-in fades out from where it was. Nothing is written
//     when no state of the layers fades.
//   - Events: each event fires exactly once each time the state's time passes the event's time:
//     once per loop for a looping state, several times in one step when a long step spans several
//     loops (in time order), and an event at time 0 when the state is entered. A looping state
//     that a transition without crossfade ends exactly at the end of a loop (an exit time of 1)
//     does not begin another loop, so its events at time 0 do not fire again as it leaves (nor
//     twice when it restarts itself). An event calls the operation on every component of the
//     object that has it, like a message. If an event disables
//     the animator, deactivates its object or rebinds it, the rest of that step is dropped: later
//     events of the step do not fire and its root motion is not applied (the state times keep
//     the step's advance).
//
// Names given by game code that the controller lacks (a parameter, a layer, a state) log one line
// naming the animator and change nothing; reads then give false, "" or 0.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace engine {
class AnimatorSystem;
}

namespace platform {

struct AnimatorController;
class CanvasGroup;
class Model;
struct NodePose;

class Animator : public Behaviour {
  public:
    std::string controller;
    bool applyRootMotion = true;

    static void reflect(Reflect<Animator>& r);

    void awake() override;
    void onDestroy() override;
    ~Animator() override;

    // Binds `name` now (see Binding above); false when it cannot be had (logged).
    bool setController(std::string_view name);
    // The bound controller, or null.
    const AnimatorController* controllerData() const { return controller_; }
    // Whether the animator has not tried to take up its controller yet (its object was never
    // active and nothing called it): it will start fresh, in the controller's default states.
    bool bindPending() const { return !bindTried_; }

    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    // Index-based forms for code that sets a parameter every frame: parameterId gives -1 (logged)
    // for an unknown name.
    int parameterId(std::string_view name) const;
    void setBool(int id, bool value);
    bool getBool(int id) const;

    // Weights are clamped to 0..1; a NaN is refused (logged).
    void setLayerWeight(int layer, float weight);
    float getLayerWeight(int layer) const;
    int layerCount() const;
    // -1 (logged) when there is no such layer.
    int layerIndex(std::string_view name) const;

    // The current state of `layer` (see the crossfade above); "" for an unknown layer.
    const std::string& currentStateName(int layer) const;
    bool isInState(int layer, std::string_view state) const;
    // Whether `layer` is fading into another state.
    bool isInTransition(int layer) const;
    // Seconds the current state of `layer` has played (not wrapped for loops).
    double stateTime(int layer) const;

  private:
    friend class engine::AnimatorSystem;
    friend bool animatedPose(const Animator&, const Model&, std::vector<NodePose>&);
    struct LayerState {
        int state = 0;
        double time = 0.0;
        bool fresh = true;  // events at `time` have not fired yet
        int next = -1;      // the state being faded into, or -1
        double nextTime = 0.0;
        bool nextFresh = true;
        double fadeElapsed = 0.0;
        double fadeDuration = 0.0;
        float weight = 1.0f;
        float entryAlpha = 1.0f;  // the alpha when the state (and the next one) was entered
        float nextEntryAlpha = 1.0f;
    };

    // Binds the `controller` field if that was not tried yet. False when there is no controller.
    bool ensureBound() const;
    bool bindNow();
    // ensureBound, logging one line for `what` when there is no controller (see the .cpp).
    bool bound(const char* what) const;
    void reset();
    // The layer, or null after logging one line naming `what`.
    const LayerState* layerFor(int layer, const char* what) const;
    void complain(const char* what, const std::string& message) const;

    const AnimatorController* controller_ = nullptr;
    uint64_t parameters_ = 0;
    std::vector<LayerState> layers_;
    Ref<CanvasGroup> group_;
    uint32_t generation_ = 0;  // bumped by every bind, so a step can tell it was rebound
    bool bindTried_ = false;
    bool attached_ = false;
    uint32_t attachment_ = 0;  // which attachment to the animation step is current
};

}  // namespace platform
