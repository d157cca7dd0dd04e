#pragma once
// Pedestrian: a passer-by (tagged "Human") with a health counter, its walker brain (PedestrianAI),
// its walking agent (NavAgent) and its locomotion (CharacterMovement), death clips and a ragdoll.
//
// Awake: the object gets the tag "Human" if it has none; unset references are taken from the own
// object (the first PedestrianAI, NavAgent, CharacterMovement, AudioSource); the kit's count of
// live pedestrians, `liveCount`, goes up by one. A pedestrian that leaves the running scene
// without a death (removed by a script, or unloaded with its scene) is taken out of the count
// again when it is destroyed, so the count covers the running scene only; one that died from
// damage (health at 0 or below) was taken out at its death, and one that was run over stays
// counted (see RunOver).
//
// Damage(amount), the damage operation, is virtual: the kit's own behaviour is
// defaultDamage(amount):
//   - nothing once the pedestrian is dead;
//   - `health` -= amount; while it stays above 0 nothing else happens;
//   - at 0 or below the pedestrian dies from the damage: its AI control component is removed,
//     `liveCount` drops by one, its character movement is switched off, one of `deathClips`
//     (uniformly at random) plays, diedFromDamage() runs (nothing in the kit: a game override
//     drops its loot there), a copy of `ragdoll` is placed at its position and rotation and its
//     object is removed (end of the frame).
// RunOver(), the death under a vehicle, is virtual too; its default is defaultRunOver(): AI
// control and walking agent removed, movement switched off, a random death clip, the ragdoll
// copy, the object removed; `liveCount` is not touched.
// Contact: a collider tagged "Vehicle" that belongs to a rigid body and struck faster than
// `vehicleKillSpeed` (strictly) calls RunOver(). The speed is the vehicle's as it struck (the
// contact's relative velocity plus this pedestrian's own body velocity, if it has one), since the
// contact may already have stopped the vehicle by the time it is reported.
//
// Extending the damage: a game type derives from Pedestrian, registers itself with
// `inherit<kits::Pedestrian>()` and overrides Damage and/or RunOver; callers (a gun, a message
// "Damage" by name, a timed call) reach the override through the Pedestrian base, so the kit never
// needs the game's headers. The steps of the default deaths are public (removeAIControl,
// removeWalkingAgent, switchOffMovement, playDeathClip, placeRagdoll, removeObject,
// markDead) so an override can run them in its own order with its own steps in between.
#include <vector>

#include "kits/people/CharacterMovement.h"
#include "kits/people/PedestrianAI.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/core/Template.h"
#include "platform/nav/NavAgent.h"

namespace kits {

class Pedestrian : public platform::Behaviour {
  public:
    int32_t health = 100;
    platform::Ref<PedestrianAI> aiControl;
    platform::Ref<platform::NavAgent> walkingAgent;
    platform::Ref<CharacterMovement> characterMovement;
    std::vector<platform::Ref<platform::AudioClip>> deathClips;
    platform::Ref<platform::AudioSource> audioSource;
    platform::Template ragdoll;
    float vehicleKillSpeed = 10.0f;  // units per second
    bool dead = false;

    // Pedestrians that woke up, less those that died from damage.
    static inline int32_t liveCount = 0;

    static void reflect(platform::Reflect<Pedestrian>& r);

    void awake() override;
    void onDestroy() override;
    void onCollisionEnter(const platform::Collision& collision) override;

    // The damage operation (one hit of `amount`) and the death under a vehicle.
    virtual void Damage(int32_t amount) { defaultDamage(amount); }
    virtual void RunOver() { defaultRunOver(); }
    // A step of the death from damage, after the death clip and before the ragdoll.
    virtual void diedFromDamage() {}

    void defaultDamage(int32_t amount);
    void defaultRunOver();

    // Steps of a death.
    void markDead() { dead = true; }
    void removeAIControl();
    void removeWalkingAgent();
    void switchOffMovement();
    // One of deathClips, uniformly at random, once on audioSource; the clip, or nullptr.
    const platform::AudioClip* playDeathClip();
    // The ragdoll copy, or nullptr without a ragdoll template.
    platform::GameObject* placeRagdoll();
    void removeObject();

  private:
    bool counted_ = false;  // this pedestrian's awake raised liveCount
};

}  // namespace kits
