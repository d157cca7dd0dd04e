#pragma once
// OnFootController: the character controller of the player on foot.
//
// Input. The move axes (`horizontal`, `vertical`, -1..1), the look axes (`lookX`, `lookY`), the
// zoom axis (`zoom`) and the switches `running`, `crouching` and `aiming` are fields, set by
// scenario steps, by on-screen controls through the operations below, or, with `readKeyboard`,
// from the keyboard at the start of every per-frame step: W/S or Up/Down give `vertical`, D/A or
// Right/Left give `horizontal` (a gamepad's move axes add to them, clamped to -1..1), LeftShift
// held is `running`, LeftControl held is `aiming`, and C going down toggles `crouching`. The keys
// a scene binds to its on-screen controls (KeyControls) read as up while those cannot be pressed.
//
// Movement, each per-frame step while alive and not in ragdoll: the move axes (their length
// clamped to 1) are taken relative to the follow camera's yaw (the world axes without a camera:
// vertical along +z, horizontal along +x); the speed is `crouchSpeed`, `runSpeed` or `walkSpeed`
// (in that priority). With a simulated (non-kinematic) Rigidbody on the object, its horizontal
// velocity is set to that direction x speed (the vertical part is left to gravity); otherwise the
// object moves kinematically by direction x speed x deltaTime. It turns (yaw only) to face the
// direction; while aiming it faces the camera's horizontal forward instead. Dead or in ragdoll, a
// simulated body's horizontal velocity is set to zero once per step.
//
// Jump ("Jump", or Space going down with `readKeyboard`): only with a simulated Rigidbody, while
// alive, not in ragdoll and grounded (a ray cast straight down from the object's position finds a
// collider other than the character's own within `groundDistance`): the body's vertical velocity
// becomes `jumpSpeed`. `grounded` is refreshed by every per-frame step and every jump request.
//
// Camera, each per-frame step (also while dead or in ragdoll): on the `camera` object the
// controller asks for the state "CrouchAim", "Crouch", "Aim" or "Default" (crouching and aiming,
// crouching, aiming, neither) with smoothing, passes the look axes and the zoom axis. It calls, on
// the first component of the camera object that has an operation of each name, through the
// registry:
//   "ChangeState" with (state, true) (a camera whose ChangeState takes the name alone gets
//                 just the name),
//   "RotateCamera" with (lookX, lookY),
//   "Zoom" with the zoom axis as a float.
// A camera operation with another argument type is skipped, with one log line per controller and
// operation. These names, the action spot's fields and the messages below are listed in
// kits/Contracts.h. `cameraState` holds this step's state (also without a camera).
//
// Messages received (no sender needs this controller to be there):
//   "TakeDamage" (int): health -= amount, not below 0; at 0 the character is dead and goes into
//                ragdoll for good.
//   "ActivateRagdoll": into ragdoll (`ragdollActive`): no movement; a living character gets up
//                again after `ragdollTime` seconds of game time ("RecoverFromRagdoll").
//   "OnRagdollCollisionEnter" (any record): counted in `ragdollHits`; the last argument is kept
//                (lastRagdollCollision()) for whoever reads impacts.
//   "StepOnTerrain" / "StepOnMesh" (string): a footstep, unless in ragdoll: counted in
//                `footsteps`, the surface kept in `lastStepSurface` ("" for terrain,
//                `lastStepOnTerrain` true), and the same message forwarded to `footstepPlayer`
//                (the object whose component picks and plays the footstep sound) when that is
//                set and is not this object.
//
// Camera object: with `camera` unset, the object of the main camera (Camera::main()) is driven.
//
// Keyboard look and zoom (with `readKeyboard`): J/L turn (lookX -1/+1), I/K look up and down
// (lookY +1/-1), the input's LookX and LookY added (mouse look, a gamepad's right stick), Z/X zoom in and out
// (zoom +0.01/-0.01 per frame held), E going down is the action button ("Action").
//
// Feet: `leftFoot` and `rightFoot` are child objects carrying the foot trigger volumes. While the
// character walks on the ground (alive, not in ragdoll), every `stepLength` of ground covered
// lifts one foot (its colliders switched off) and puts the other down (switched on again), so that
// the landing foot's trigger enters the ground once per step and reports it; when the character
// stops, a lifted foot is put down. Standing, both feet are down.
//
// Ragdoll copy: with a `ragdoll` template, going into ragdoll spawns a copy of it at the
// character's pose (`ragdollCopy`, with a RagdollLink that hands the copy's contact records on to
// this character), posed from the character's skeleton when it has a drawn model, and hides the
// character's renderers; the character's body and the copy's parts do not collide (the copy lies
// where the body stands). Getting up removes the copy and shows the renderers again. A dead
// character keeps its copy.
//
// Action spots: enterActionSpot(spot) (and the trigger entry of the spot's collider) reads the
// fields `autoAction` (bool), `message` (string) and `target` (object) by name, through the
// registry, from the first component of the spot that has all three. With `autoAction` the
// action starts at once; otherwise `actionPrompt` shows the message and the action waits for the
// operation "Action" (the action button). Starting an action counts `actionsStarted`, clears the
// prompt and gives the character the rotation of `target` when it is set. exitActionSpot(spot)
// (trigger exit) drops a waiting action of that spot.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/core/Template.h"
#include "platform/core/Value.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace kits {

class OnFootController : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> camera;  // the follow camera object
    platform::Ref<platform::GameObject> footstepPlayer;
    float walkSpeed = 2.0f;
    float runSpeed = 5.0f;
    float crouchSpeed = 1.0f;
    float ragdollTime = 3.0f;  // seconds of game time before a living character gets up
    float jumpSpeed = 5.0f;
    float groundDistance = 1.1f;  // from the object's origin down to the ground when standing
    bool readKeyboard = false;

    float horizontal = 0.0f;
    float vertical = 0.0f;
    float lookX = 0.0f;
    float lookY = 0.0f;
    float zoom = 0.0f;
    bool running = false;
    bool crouching = false;
    bool aiming = false;
    bool grounded = false;
    int32_t jumps = 0;

    int32_t health = 100;
    bool dead = false;
    bool ragdollActive = false;
    int32_t ragdollHits = 0;
    int32_t footsteps = 0;
    std::string lastStepSurface;
    bool lastStepOnTerrain = false;
    std::string cameraState;
    platform::Ref<platform::GameObject> actionSpot;
    std::string actionPrompt;
    bool actionWaiting = false;
    int32_t actionsStarted = 0;
    platform::Ref<platform::GameObject> leftFoot;
    platform::Ref<platform::GameObject> rightFoot;
    float stepLength = 0.7f;  // ground covered per step
    platform::Template ragdoll;
    platform::Ref<platform::GameObject> ragdollCopy;

    static void reflect(platform::Reflect<OnFootController>& r);

    void update() override;
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;

    // Operations for scenario steps and on-screen controls.
    void Move(const platform::Vector2& axes);
    void Look(const platform::Vector2& axes);
    void SetZoom(float value) { zoom = value; }
    void SetRun(bool on) { running = on; }
    void SetCrouch(bool on) { crouching = on; }
    void SetAim(bool on) { aiming = on; }
    void Jump();

    // Message receivers.
    void TakeDamage(int32_t amount);
    void ActivateRagdoll();
    void RecoverFromRagdoll();
    void StepOnTerrain();
    void StepOnMesh(const std::string& surface);
    void onRagdollCollision(const platform::Value& collision);
    const platform::Value& lastRagdollCollision() const { return lastRagdollCollision_; }

    // Action spots.
    void enterActionSpot(platform::GameObject& spot);
    void exitActionSpot(platform::GameObject& spot);
    void Action();

    // The state name for the current crouch and aim switches.
    std::string wantedCameraState() const;

  private:
    bool checkGround();
    void readKeys();
    void move();
    void driveCamera();
    void startAction();
    // The first operation named `op` on the camera object, with its component.
    const platform::OpInfo* cameraOp(std::string_view op, platform::Component*& owner) const;
    void warnOnce(std::string_view op, const platform::OpInfo& info);
    platform::GameObject* cameraObject() const;
    void readLookKeys();
    // The step cycle of the feet, from the ground covered since the last per-frame step.
    void stepFeet();
    void setFootDown(const platform::Ref<platform::GameObject>& foot, bool down);
    void showRagdollCopy(bool on);

    platform::Value lastRagdollCollision_;
    std::string warned_;  // camera operations already reported as unusable
    platform::Vector3 lastPosition_;
    bool hasLastPosition_ = false;
    float stride_ = 0.0f;  // ground covered since the last step
    int liftedFoot_ = 0;   // 0 none, 1 the left, 2 the right
};

}  // namespace kits
