/*
 * Runs the on-foot character as one per-frame pipeline: probe the ground, read the input fields,
 * move the body, drive the camera, then cycle the feet. Operations and messages arriving between
 * frames mostly just write fields that the next update() consumes. `dead` and `ragdollActive` gate
 * movement, jumping and stepping, and ActivateRagdoll() and RecoverFromRagdoll() swap the visible
 * body for a ragdoll copy and back. Camera and action-spot components are reached by name through
 * the registry, so this code needs none of their types.
 */
#include "kits/people/OnFootController.h"

#include "platform/core/Checks.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "kits/Contracts.h"
#include "kits/people/RagdollLink.h"
#include "kits/people/RagdollPose.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

namespace kits {

using namespace platform;
namespace followCamera = contract::followCamera;

// The strings are the contract with scenes and messages, separate from the C++ names:
// "OnRagdollCollisionEnter" is bound to onRagdollCollision. Renaming a member leaves its string
// valid, while changing a string cuts off whoever uses it.
void OnFootController::reflect(Reflect<OnFootController>& r) {
    r.field("camera", &OnFootController::camera)
        .field("footstepPlayer", &OnFootController::footstepPlayer)
        .field("walkSpeed", &OnFootController::walkSpeed)
        .field("runSpeed", &OnFootController::runSpeed)
        .field("crouchSpeed", &OnFootController::crouchSpeed)
        .field("ragdollTime", &OnFootController::ragdollTime)
        .field("jumpSpeed", &OnFootController::jumpSpeed)
        .field("groundDistance", &OnFootController::groundDistance)
        .field("readKeyboard", &OnFootController::readKeyboard)
        .field("horizontal", &OnFootController::horizontal)
        .field("vertical", &OnFootController::vertical)
        .field("lookX", &OnFootController::lookX)
        .field("lookY", &OnFootController::lookY)
        .field("zoom", &OnFootController::zoom)
        .field("running", &OnFootController::running)
        .field("crouching", &OnFootController::crouching)
        .field("aiming", &OnFootController::aiming)
        .field("grounded", &OnFootController::grounded)
        .field("jumps", &OnFootController::jumps)
        .field("health", &OnFootController::health)
        .field("dead", &OnFootController::dead)
        .field("ragdollActive", &OnFootController::ragdollActive)
        .field("ragdollHits", &OnFootController::ragdollHits)
        .field("footsteps", &OnFootController::footsteps)
        .field("lastStepSurface", &OnFootController::lastStepSurface)
        .field("lastStepOnTerrain", &OnFootController::lastStepOnTerrain)
        .field("cameraState", &OnFootController::cameraState)
        .field("actionSpot", &OnFootController::actionSpot)
        .field("actionPrompt", &OnFootController::actionPrompt)
        .field("actionWaiting", &OnFootController::actionWaiting)
        .field("actionsStarted", &OnFootController::actionsStarted)
        .field("leftFoot", &OnFootController::leftFoot)
        .field("rightFoot", &OnFootController::rightFoot)
        .field("stepLength", &OnFootController::stepLength)
        .field("ragdoll", &OnFootController::ragdoll)
        .field("ragdollCopy", &OnFootController::ragdollCopy)
        .op("Move", &OnFootController::Move)
        .op("Look", &OnFootController::Look)
        .op("SetZoom", &OnFootController::SetZoom)
        .op("SetRun", &OnFootController::SetRun)
        .op("SetCrouch", &OnFootController::SetCrouch)
        .op("SetAim", &OnFootController::SetAim)
        .op("Jump", &OnFootController::Jump)
        .op("TakeDamage", &OnFootController::TakeDamage)
        .op("ActivateRagdoll", &OnFootController::ActivateRagdoll)
        .op("RecoverFromRagdoll", &OnFootController::RecoverFromRagdoll)
        .op("StepOnTerrain", &OnFootController::StepOnTerrain)
        .op("StepOnMesh", &OnFootController::StepOnMesh)
        .op("Action", &OnFootController::Action)
        .op("OnRagdollCollisionEnter", &OnFootController::onRagdollCollision)
        .validate([](const OnFootController& c) -> std::optional<Invalid> {
            // `stepLength` has the stricter check because stepFeet() divides by it in fmod: a zero
            // would turn `stride_` into NaN.
            return checks::first(checks::notNegative("walkSpeed", c.walkSpeed),
                                 checks::notNegative("runSpeed", c.runSpeed),
                                 checks::notNegative("crouchSpeed", c.crouchSpeed),
                                 checks::positive("stepLength", c.stepLength));
        });
}

namespace {
// Depth first, the object itself before its children, appending to `out` without clearing it.
void collectRenderers(GameObject& o, std::vector<Renderer*>& out) {
    for (Renderer* r : o.getComponents<Renderer>()) out.push_back(r);
    for (Transform* child : o.transform().children()) collectRenderers(child->gameObject(), out);
}

// Unit direction on the ground plane: (3, 7, 4) gives (0.6, 0, 0.8). A vector that is almost
// vertical gives zero instead of a division by nearly nothing, so callers have to handle a zero
// result.
Vector3 flat(const Vector3& v) {
    const Vector3 f{v.x, 0.0f, v.z};
    const float m = f.magnitude();
    return m > 1e-5f ? f / m : Vector3::zero();
}
}  // namespace

void OnFootController::update() {
    // First, because stepFeet() at the end of the frame relies on a fresh `grounded`.
    checkGround();
    if (readKeyboard) readKeys();
    if (readKeyboard) readLookKeys();
    if (!dead && !ragdollActive) {
        move();
    } else if (Rigidbody* rb = getComponent<Rigidbody>(); rb && !rb->isKinematic) {
        // Only the horizontal part is stopped. Keeping y lets a body that dies in mid-air go on
        // falling.
        rb->setVelocity({0.0f, rb->velocity().y, 0.0f});
    }
    driveCamera();
    // Called in ragdoll too, since that is where a foot still lifted gets put down.
    stepFeet();
}

// Every collider entering the trigger is offered as a spot; enterActionSpot() ignores objects
// without the action fields.
void OnFootController::onTriggerEnter(Collider& other) {
    enterActionSpot(other.gameObject());
}

void OnFootController::onTriggerExit(Collider& other) {
    exitActionSpot(other.gameObject());
}

// Overwrites the move axes, `running` and `aiming` each frame, so with `readKeyboard` on, values
// set through Move(), SetRun() or SetAim() last only until the next update. `crouching` only flips
// on a key press, so SetCrouch() holds.
void OnFootController::readKeys() {
    // Opposite keys held together cancel to 0, and two keys for the same direction still count
    // once.
    auto axis = [](KeyCode plus, KeyCode plusAlt, KeyCode minus, KeyCode minusAlt) {
        float v = 0.0f;
        if (Input::getKey(plus) || Input::getKey(plusAlt)) v += 1.0f;
        if (Input::getKey(minus) || Input::getKey(minusAlt)) v -= 1.0f;
        return v;
    };
    // A gamepad's stick adds to the keys.
    vertical = std::clamp(axis(KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow) +
                              Input::getAxis(InputAxis::Vertical),
                          -1.0f, 1.0f);
    horizontal = std::clamp(axis(KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow) +
                                Input::getAxis(InputAxis::Horizontal),
                            -1.0f, 1.0f);
    running = Input::getKey(KeyCode::LeftShift);
    aiming = Input::getKey(KeyCode::LeftControl);
    if (Input::getKeyDown(KeyCode::C)) crouching = !crouching;
    // The jump is applied before move() in the same update; it survives because move() writes back
    // the vertical velocity it finds.
    if (Input::getKeyDown(KeyCode::Space)) Jump();
}

bool OnFootController::checkGround() {
    grounded = false;
    Transform& t = transform();
    // All hits are walked, not just the nearest, because the ray starts at the character and may
    // meet its own colliders before the ground. With `groundDistance` 1.1, an origin 1.0 above the
    // floor is grounded and one 1.2 above is not.
    for (const RaycastHit& hit : Physics::raycastAll(t.position(), Vector3::down(), groundDistance)) {
        const Collider* c = hit.collider.get();
        if (!c || c->transform().isChildOf(t)) continue;  // the character's own colliders
        grounded = true;
        break;
    }
    return grounded;
}

void OnFootController::Jump() {
    if (dead || ragdollActive) return;
    Rigidbody* rb = getComponent<Rigidbody>();
    // The ground is probed again here because a jump can be requested between updates, when
    // `grounded` may be out of date.
    if (!rb || rb->isKinematic || !checkGround()) return;
    const Vector3 v = rb->velocity();
    // The vertical speed is replaced, not added to, so a body sinking at -1 still leaves at
    // exactly `jumpSpeed`.
    rb->setVelocity({v.x, jumpSpeed, v.z});
    ++jumps;
}

void OnFootController::move() {
    Transform& t = transform();
    Vector3 fwd = Vector3::forward();
    Vector3 right = Vector3::right();
    if (GameObject* cam = cameraObject()) {
        const Vector3 f = flat(cam->transform().forward());
        // A camera looking straight up or down has no usable yaw; the world axes set above then
        // stay in force.
        if (f != Vector3::zero()) {
            fwd = f;
            // Up x forward gives right in this axis convention: (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
            right = Vector3::cross(Vector3::up(), fwd);
        }
    }
    Vector2 axes{horizontal, vertical};
    // Keeps diagonals from being faster: (1, 1) becomes about (0.71, 0.71). Shorter input is left
    // alone, so a half-pushed stick walks at half speed.
    if (axes.magnitude() > 1.0f) axes = axes / axes.magnitude();
    const Vector3 dir = right * axes.x + fwd * axes.y;
    const float speed = crouching ? crouchSpeed : running ? runSpeed : walkSpeed;
    const float dt = Time::deltaTime();
    if (Rigidbody* rb = getComponent<Rigidbody>(); rb && !rb->isKinematic) {
        // Written even when the direction is zero, which is what stops the body as soon as the
        // input is released.
        rb->setVelocity({dir.x * speed, rb->velocity().y, dir.z * speed});
    } else if (dir.magnitude() > 1e-5f && dt > 0.0f) {
        t.setPosition(t.position() + dir * (speed * dt));
    }
    // Without a camera, aiming falls through to facing the movement direction. With neither aim
    // nor movement the last rotation stays, as there is no direction to look along.
    if (aiming && cameraObject()) {
        t.setRotation(Quaternion::lookRotation(fwd, Vector3::up()));
    } else if (dir.magnitude() > 1e-5f) {
        t.setRotation(Quaternion::lookRotation(flat(dir), Vector3::up()));
    }
}

std::string OnFootController::wantedCameraState() const {
    if (crouching) return aiming ? "CrouchAim" : "Crouch";
    return aiming ? "Aim" : "Default";
}

// `owner` is meaningful only when the result is not null. The search runs anew on each call, so a
// changed camera object is picked up at once, and the first component with the name wins even if
// its parameters turn out not to fit.
const OpInfo* OnFootController::cameraOp(std::string_view op, Component*& owner) const {
    owner = nullptr;
    GameObject* cam = cameraObject();
    if (!cam) return nullptr;
    for (Component* c : cam->components()) {
        if (const OpInfo* info = c->type().op(op)) {
            owner = c;
            return info;
        }
    }
    return nullptr;
}

void OnFootController::warnOnce(std::string_view op, const OpInfo& info) {
    // The bars make the search match whole names: "|Zoom|" is not found inside "|ZoomOut|".
    const std::string mark = "|" + std::string(op) + "|";
    if (warned_.find(mark) != std::string::npos) return;
    warned_ += mark;
    std::string params;
    for (const TypeDesc* t : info.params) params += (params.empty() ? "" : ", ") + t->name;
    log(gameObject().path() + ": OnFootController: camera operation " + std::string(op) + " takes " +
        (params.empty() ? std::string("no argument") : params) + ", skipped");
}

void OnFootController::driveCamera() {
    cameraState = wantedCameraState();
    if (!cameraObject()) return;
    Component* owner = nullptr;
    // The count is compared first, which keeps the index into `params` within bounds; then the
    // kinds must match in order.
    auto takes = [](const OpInfo& op, std::initializer_list<Kind> kinds) {
        if (op.params.size() != kinds.size()) return false;
        size_t i = 0;
        for (Kind k : kinds)
            if (op.params[i++]->kind != k) return false;
        return true;
    };
    // Each operation is looked up separately, as different components may provide them, and its
    // parameters are checked before the call because the component's type is unknown here.
    if (const OpInfo* op = cameraOp(followCamera::kChangeState, owner)) {
        if (takes(*op, {Kind::String, Kind::Bool}))
            op->callWith(*owner, {Value(cameraState), Value(true)});
        else if (takes(*op, {Kind::String}))
            op->call(*owner, cameraState);
        else
            warnOnce(followCamera::kChangeState, *op);
    }
    if (const OpInfo* op = cameraOp(followCamera::kRotateCamera, owner)) {
        if (takes(*op, {Kind::Float, Kind::Float}))
            op->callWith(*owner, {Value(lookX), Value(lookY)});
        else
            warnOnce(followCamera::kRotateCamera, *op);
    }
    if (const OpInfo* op = cameraOp(followCamera::kZoom, owner)) {
        // `arg` may be null, for an operation that takes no argument, so it is tested before its
        // kind.
        if (op->arg && op->arg->kind == Kind::Float)
            op->call(*owner, zoom);
        else
            warnOnce(followCamera::kZoom, *op);
    }
}

// Stored as given; move() limits the length when it uses the axes.
void OnFootController::Move(const Vector2& axes) {
    horizontal = axes.x;
    vertical = axes.y;
}

void OnFootController::Look(const Vector2& axes) {
    lookX = axes.x;
    lookY = axes.y;
}

void OnFootController::TakeDamage(int32_t amount) {
    if (dead) return;
    // A negative amount counts as 0 and cannot heal. Health 20 with damage 50 ends at 0, not -30.
    health = std::max(0, health - std::max(0, amount));
    if (health > 0) return;
    // Set before ActivateRagdoll(), which schedules getting up only for a living character.
    dead = true;
    ActivateRagdoll();
}

void OnFootController::ActivateRagdoll() {
    ragdollActive = true;
    showRagdollCopy(true);
    // A pending recovery is dropped so that a new hit restarts the full time: with `ragdollTime`
    // 3, hits at 0 s and 2 s mean getting up at 5 s. A death during ragdoll cancels the recovery
    // the same way.
    cancelInvoke(&OnFootController::RecoverFromRagdoll);
    if (!dead) invoke(&OnFootController::RecoverFromRagdoll, ragdollTime);
}

void OnFootController::RecoverFromRagdoll() {
    if (dead) return;
    ragdollActive = false;
    showRagdollCopy(false);
}

void OnFootController::StepOnTerrain() {
    if (ragdollActive) return;
    ++footsteps;
    lastStepSurface.clear();
    lastStepOnTerrain = true;
    // Sending to this same object would call this operation again without end.
    if (GameObject* p = footstepPlayer.get(); p && p != &gameObject())
        p->sendMessage(contract::character::kStepOnTerrain);
}

void OnFootController::StepOnMesh(const std::string& surface) {
    if (ragdollActive) return;
    ++footsteps;
    lastStepSurface = surface;
    lastStepOnTerrain = false;
    // Same guard against the message coming back here as in StepOnTerrain().
    if (GameObject* p = footstepPlayer.get(); p && p != &gameObject())
        p->sendMessage(contract::character::kStepOnMesh, surface);
}

void OnFootController::onRagdollCollision(const Value& collision) {
    ++ragdollHits;
    lastRagdollCollision_ = collision;
}

namespace {
// The action-spot fields of the first component of `spot` that has all three with the right types.
struct ActionFields {
    bool autoAction = false;
    std::string message;
    GameObject* target = nullptr;
};

std::optional<ActionFields> readActionFields(const GameObject& spot) {
    for (Component* c : spot.components()) {
        const TypeInfo& type = c->type();
        const FieldInfo* autoF = type.field(contract::actionSpot::kAutoAction);
        const FieldInfo* messageF = type.field(contract::actionSpot::kMessage);
        const FieldInfo* targetF = type.field(contract::actionSpot::kTarget);
        if (!autoF || !messageF || !targetF) continue;
        // The raw addresses read below carry no type, so the kinds must be confirmed before the
        // casts.
        if (autoF->type->kind != Kind::Bool || messageF->type->kind != Kind::String ||
            targetF->type->kind != Kind::Ref || targetF->type->refTarget != RefTarget::GameObject)
            continue;
        // The conversion to Object* has to come before the pointer loses its type, since a base
        // subobject may sit at a different address from the component pointer.
        void* self = static_cast<Object*>(c);
        ActionFields f;
        f.autoAction = *static_cast<const bool*>(autoF->address(self));
        f.message = *static_cast<const std::string*>(messageF->address(self));
        f.target = dynamic_cast<GameObject*>(targetF->type->getRef(targetF->address(self)));
        return f;
    }
    return std::nullopt;
}
}  // namespace

void OnFootController::enterActionSpot(GameObject& spot) {
    const auto fields = readActionFields(spot);
    if (!fields) return;
    // A newer spot replaces the current one, along with its prompt.
    actionSpot = &spot;
    if (fields->autoAction) {
        startAction();
    } else {
        actionWaiting = true;
        actionPrompt = fields->message;
    }
}

void OnFootController::exitActionSpot(GameObject& spot) {
    // With overlapping spots A and B, entering A, then B, then leaving A must keep B waiting.
    if (actionSpot.get() != &spot) return;
    actionSpot.reset();
    actionWaiting = false;
    actionPrompt.clear();
}

void OnFootController::Action() {
    // An automatic spot never sets the waiting flag, so the button does not start it a second
    // time.
    if (actionWaiting) startAction();
}

void OnFootController::startAction() {
    // Cleared first, so one wait gives one start. The action is counted even if the spot has since
    // gone; only the turn is skipped then.
    actionWaiting = false;
    actionPrompt.clear();
    ++actionsStarted;
    // The target is read when the action starts: the spot may have been re-aimed meanwhile.
    GameObject* spot = actionSpot.get();
    if (!spot) return;
    if (const auto fields = readActionFields(*spot); fields && fields->target)
        transform().setRotation(fields->target->transform().rotation());
}

GameObject* OnFootController::cameraObject() const {
    if (GameObject* cam = camera.get()) return cam;
    Camera* main = Camera::main();
    return main ? &main->gameObject() : nullptr;
}

void OnFootController::readLookKeys() {
    auto axis = [](KeyCode plus, KeyCode minus) {
        return (Input::getKey(plus) ? 1.0f : 0.0f) - (Input::getKey(minus) ? 1.0f : 0.0f);
    };
    // The mouse look (or a gamepad's right stick) adds to the look keys.
    lookX = axis(KeyCode::L, KeyCode::J) + Input::getAxis(InputAxis::LookX);
    lookY = axis(KeyCode::I, KeyCode::K) + Input::getAxis(InputAxis::LookY);
    zoom = 0.01f * axis(KeyCode::Z, KeyCode::X);
    if (Input::getKeyDown(KeyCode::E)) Action();
}

void OnFootController::setFootDown(const Ref<GameObject>& foot, bool down) {
    GameObject* f = foot.get();
    if (!f) return;
    for (Collider* c : f->getComponents<Collider>())
        if (c->enabled() != down) c->setEnabled(down);
}

void OnFootController::stepFeet() {
    const Vector3 here = transform().position();
    // The first call has no earlier position; measuring from the default one could count as a long
    // walk.
    const Vector3 moved = hasLastPosition_ ? here - lastPosition_ : Vector3::zero();
    lastPosition_ = here;
    hasLastPosition_ = true;
    const float covered = Vector3{moved.x, 0.0f, moved.z}.magnitude();
    // Walking is the wish to move (a frame without a physics step covers no ground but is part of
    // the walk); the ground covered sets the pace.
    const bool walking =
        !dead && !ragdollActive && grounded && Vector2{horizontal, vertical}.magnitude() > 1e-3f;
    if (!walking) {
        // Standing (or down): both feet on the ground; a lifted foot lands now.
        if (liftedFoot_ != 0) {
            setFootDown(liftedFoot_ == 1 ? leftFoot : rightFoot, true);
            liftedFoot_ = 0;
        }
        // The partial stride is dropped, so a new walk begins with a full step length.
        stride_ = 0.0f;
        return;
    }
    stride_ += covered;
    if (stride_ < stepLength) return;
    // The remainder carries over to keep the pace even: with a step of 0.7, 0.65 + 0.2 = 0.85
    // leaves 0.15. A frame that covers several lengths still makes one step.
    stride_ = std::fmod(stride_, stepLength);
    // The lifted foot lands and the other one lifts (the left one first).
    const int lift = liftedFoot_ == 1 ? 2 : 1;
    // On the first step of a walk nothing is lifted yet, so the left foot only rises. At the next
    // step it lands and the right one rises.
    if (liftedFoot_ != 0) setFootDown(liftedFoot_ == 1 ? leftFoot : rightFoot, true);
    setFootDown(lift == 1 ? leftFoot : rightFoot, false);
    liftedFoot_ = lift;
}

void OnFootController::showRagdollCopy(bool on) {
    if (!ragdoll) return;
    // Acts only on a real change. A second hit while the copy exists takes the final branch and
    // leaves copy and renderers as they are.
    if (on && !ragdollCopy) {
        GameObject& copy = instantiate(ragdoll, transform().position(), transform().rotation());
        ragdollCopy = copy;
        copy.addComponent<RagdollLink>().owner = gameObject();
        poseRagdollLike(copy, gameObject());
    } else if (!on && ragdollCopy) {
        destroy(*ragdollCopy);
        // Reset at once, so the next ragdoll sees no copy and spawns a new one.
        ragdollCopy.reset();
    } else {
        return;
    }
    // The copy lies where the character's own body stands: the two keep out of each other's way.
    if (on)
        if (Rigidbody* own = getComponent<Rigidbody>()) {
            // Walks the whole copy with an explicit stack, because its bodies may sit at any
            // depth.
            std::vector<Transform*> stack{&ragdollCopy->transform()};
            while (!stack.empty()) {
                Transform* t = stack.back();
                stack.pop_back();
                for (Rigidbody* part : t->gameObject().getComponents<Rigidbody>())
                    ignoreCollisions(*own, *part);
                for (Transform* c : t->children()) stack.push_back(c);
            }
        }
    std::vector<Renderer*> renderers;
    collectRenderers(gameObject(), renderers);
    for (Renderer* r : renderers) r->setEnabled(!on);
}

}  // namespace kits
