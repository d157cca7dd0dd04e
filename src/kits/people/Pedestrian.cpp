/*
 * Handles how a pedestrian is hurt, run over and removed. A strong enough vehicle collision leads
 * to RunOver(), while damage wears down `health`; both default deaths mark it dead, take away its
 * control, play a clip, leave a ragdoll and destroy the object. `liveCount` is shared by the
 * class: awake() raises it, and either a death from damage or onDestroy() lowers it.
 */
#include "kits/people/Pedestrian.h"

#include "kits/people/RagdollPose.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace kits {

using namespace platform;

void Pedestrian::reflect(Reflect<Pedestrian>& r) {
    r.field("health", &Pedestrian::health)
        .field("aiControl", &Pedestrian::aiControl)
        .field("walkingAgent", &Pedestrian::walkingAgent)
        .field("characterMovement", &Pedestrian::characterMovement)
        .field("deathClips", &Pedestrian::deathClips)
        .field("audioSource", &Pedestrian::audioSource)
        .field("ragdoll", &Pedestrian::ragdoll)
        .field("vehicleKillSpeed", &Pedestrian::vehicleKillSpeed)
        .field("dead", &Pedestrian::dead)
        .op("Damage", &Pedestrian::Damage)
        .op("RunOver", &Pedestrian::RunOver)
        .statics("liveCount", &Pedestrian::liveCount, 0);
}

void Pedestrian::awake() {
    // Only an untagged object is retagged, and only empty references are filled below, so choices
    // made in the scene win.
    if (compareTag("Untagged")) gameObject().setTag("Human");
    if (!aiControl) aiControl = getComponent<PedestrianAI>();
    if (!walkingAgent) walkingAgent = getComponent<NavAgent>();
    if (!characterMovement) characterMovement = getComponent<CharacterMovement>();
    if (!audioSource) audioSource = getComponent<AudioSource>();
    ++liveCount;
    counted_ = true;
}

// `counted_` ties the decrement to an earlier awake() and, once cleared, prevents a second one.
void Pedestrian::onDestroy() {
    // Gone without a death: no longer a live pedestrian. A death from damage (the kit's or a game
    // override's) has already lowered the count; a run-over one keeps it.
    if (counted_ && !dead && health > 0) --liveCount;
    counted_ = false;
}

void Pedestrian::onCollisionEnter(const Collision& collision) {
    if (dead) return;
    Collider* other = collision.collider.get();
    if (!other || !other->gameObject().compareTag("Vehicle")) return;
    Rigidbody* body = collision.rigidbody ? collision.rigidbody.get() : other->attachedRigidbody();
    if (!body) return;
    // The vehicle's speed as it struck: its velocity relative to this side, plus this side's own.
    Vector3 own;
    if (const Rigidbody* mine = gameObject().getComponentInParent<Rigidbody>()) own = mine->velocity();
    // With a relative velocity of (0, 0, 7) and an own velocity of (0, 0, 1) the vehicle came at
    // 8. A speed equal to `vehicleKillSpeed` still spares the pedestrian.
    if ((collision.relativeVelocity + own).magnitude() <= vehicleKillSpeed) return;
    RunOver();
}

void Pedestrian::defaultDamage(int32_t amount) {
    if (dead) return;
    health -= amount;
    if (health > 0) return;
    markDead();
    removeAIControl();
    --liveCount;
    switchOffMovement();
    playDeathClip();
    diedFromDamage();
    // The ragdoll copies this object's position, rotation and pose, so it must be placed before
    // removeObject().
    placeRagdoll();
    removeObject();
}

void Pedestrian::defaultRunOver() {
    if (dead) return;
    markDead();
    removeAIControl();
    removeWalkingAgent();
    switchOffMovement();
    playDeathClip();
    placeRagdoll();
    removeObject();
}

void Pedestrian::removeAIControl() {
    if (aiControl) destroy(*aiControl);
}

void Pedestrian::removeWalkingAgent() {
    if (walkingAgent) {
        // The path is cleared while the agent still exists.
        walkingAgent->resetPath();
        destroy(*walkingAgent);
    }
}

void Pedestrian::switchOffMovement() {
    if (characterMovement) characterMovement->setEnabled(false);
}

const AudioClip* Pedestrian::playDeathClip() {
    // The empty list is caught here, so the random index always has a range to draw from: three
    // clips give 0 to 2, relying on an exclusive upper bound.
    if (deathClips.empty() || !audioSource) return nullptr;
    const auto& clip =
        deathClips[static_cast<size_t>(Random::range(0, static_cast<int32_t>(deathClips.size())))];
    // An empty slot in the list means a silent death.
    if (!clip) return nullptr;
    audioSource->playOneShot(clip);
    return clip.get();
}

GameObject* Pedestrian::placeRagdoll() {
    if (!ragdoll) return nullptr;
    GameObject& copy = instantiate(ragdoll, transform().position(), transform().rotation());
    poseRagdollLike(copy, gameObject());
    return &copy;
}

void Pedestrian::removeObject() {
    destroy(gameObject());
}

}  // namespace kits
