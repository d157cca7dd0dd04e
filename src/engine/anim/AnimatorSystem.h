#pragma once
// AnimatorSystem: the headless animation backend. It reads controllers through the world's
// Content (once per world, cached with their errors), keeps the world's bound animators in
// creation order and advances them in step 7 of the frame (the exact rules are in
// platform/anim/Animator.h). Stepping works on indices resolved at load: no name look-up and no
// allocation per frame, except the message an animation event sends.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/World.h"
#include "platform/anim/AnimationService.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/physics/Physics.h"

namespace engine {

class AnimatorSystem final : public System, public platform::AnimationService {
  public:
    // The rays' hit list has room for a street's worth of colliders from the start, so that a
    // ray meeting more of them than any before does not grow it in the middle of play.
    explicit AnimatorSystem(World& world) : world_(world) { rayHits_.reserve(kRayHitRoom); }

    // System
    void animate(World& world, float dt) override;

    // AnimationService
    const platform::AnimatorController* controller(std::string_view name, std::string* error) override;
    void attach(platform::Animator& animator) override;
    void detach(platform::Animator& animator) override;

    // Animators in the animation step (bound, live, not destroyed), active or not.
    size_t animatorCount() const;

  private:
    using Animator = platform::Animator;
    using Controller = platform::AnimatorController;
    struct Cached {
        std::unique_ptr<Controller> controller;
        std::string error;
    };
    // One attachment of an animator. It lapses when the animator goes (its handle no longer
    // resolves) or is detached (or detached and attached again: the attachment number differs),
    // so detaching never searches the list.
    struct Entry {
        Animator* animator;
        platform::Handle handle;
        uint64_t creationId;
        uint32_t attachment;
    };
    static bool live(const Entry& e);

    // Advances one animator by `dt` seconds of its time.
    void advance(Animator& a, double dt);
    // One layer; false when an event changed the animator so that the step must stop.
    bool advanceLayer(Animator& a, size_t layer, double dt, double& distance, uint32_t generation);
    // Which occurrences at the very end of the interval fire: a looping state that stops there
    // does not start the loop that would begin at that moment.
    enum class LoopStart { Fire, Skip, Only };
    // Fires the events of `state` passed while its time went from t0 to t1 (t0 itself too when
    // `fresh`); false as above.
    bool fireEvents(Animator& a, const Controller::State& state, double t0, double t1, bool fresh,
                    uint32_t generation, LoopStart atEnd = LoopStart::Fire);
    bool unchanged(const Animator& a, uint32_t generation) const;
    // How far of `length` a body may go along `dir` before it would come within kClearance of a
    // collider of another object.
    static constexpr float kClearance = 0.4f;
    float clearStep(platform::Transform& body, const platform::Vector3& dir, float length);
    void applyAlpha(Animator& a);
    // The object's CanvasGroup (looked up again while it has none), and its alpha (1 without one).
    platform::CanvasGroup* group(Animator& a);
    float presentAlpha(Animator& a);
    void insertSorted(const Entry& e);
    void compact();

    World& world_;
    std::unordered_map<std::string, Cached, platform::StringHash, std::equal_to<>> controllers_;
    std::vector<Entry> animators_;  // by creation id; lapsed entries go at the next compaction
    std::vector<Entry> pending_;    // attached while a step ran; join after it
    static constexpr size_t kRayHitRoom = 64;
    std::vector<platform::RaycastHit> rayHits_;  // the root-motion rays' hits, kept for reuse
    bool animating_ = false;
    bool lapsed_ = false;  // some entry may have lapsed
    uint32_t nextAttachment_ = 1;
};

// Installs the animation backend in `world` and provides it as its AnimationService.
void installAnimation(World& world);

}  // namespace engine
