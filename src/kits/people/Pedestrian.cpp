#include "kits/people/Pedestrian.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"

namespace kits {

using namespace platform;

void Pedestrian::reflect(Reflect<Pedestrian>& r) {
    r.field("health", &Pedestrian::health)
        .field("aiControl", &Pedestrian::aiControl)
        .field("walkingAgent", &Pedestrian::walkingAgent)
        .field("characterMovement", &Pedestrian::characterMovement)
        .field("ragdoll", &Pedestrian::ragdoll)
        .field("dead", &Pedestrian::dead)
        .op("Damage", &Pedestrian::Damage)
        .op("RunOver", &Pedestrian::RunOver)
        .statics("liveCount", &Pedestrian::liveCount, 0);
}

void Pedestrian::awake() {
    if (compareTag("Untagged")) gameObject().setTag("Human");
    if (!aiControl) aiControl = getComponent<PedestrianAI>();
    if (!walkingAgent) walkingAgent = getComponent<NavAgent>();
    if (!characterMovement) characterMovement = getComponent<CharacterMovement>();
    ++liveCount;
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
        walkingAgent->resetPath();
        destroy(*walkingAgent);
    }
}

void Pedestrian::switchOffMovement() {
    if (characterMovement) characterMovement->setEnabled(false);
}

void Pedestrian::playDeathClip() {}

GameObject* Pedestrian::placeRagdoll() {
    if (!ragdoll) return nullptr;
    return &instantiate(ragdoll, transform().position(), transform().rotation());
}

void Pedestrian::removeObject() {
    destroy(gameObject());
}

}  // namespace kits
