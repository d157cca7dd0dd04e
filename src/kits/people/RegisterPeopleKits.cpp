/*
 * Enters the EffectKind values and the component classes of several kits in the type registry,
 * each under a text name, in one call on the registry passed in.
 */
#include "kits/people/RegisterPeopleKits.h"

#include "kits/ads/AdvertService.h"
#include "kits/effects/Effect.h"
#include "kits/input/TouchDrag.h"
#include "kits/people/CharacterMovement.h"
#include "kits/people/OnFootController.h"
#include "kits/people/Pedestrian.h"
#include "kits/people/PedestrianAI.h"
#include "kits/people/PedestrianSpawner.h"
#include "kits/people/RagdollLink.h"

namespace kits {

void registerPeopleKits(platform::Registry& registry) {
    // The text names are separate from the C++ ones, so a new enumerator gets no name until it has
    // a pair here.
    registry.enumeration<EffectKind>("EffectKind", {{"Explosion", EffectKind::Explosion},
                                                    {"Smoke", EffectKind::Smoke},
                                                    {"Fire", EffectKind::Fire},
                                                    {"Blood", EffectKind::Blood}});
    // The string is the registered name, so renaming a class alone leaves it unchanged.
    registry.component<CharacterMovement>("CharacterMovement");
    registry.component<PedestrianAI>("PedestrianAI");
    registry.component<Pedestrian>("Pedestrian");
    registry.component<PedestrianSpawner>("PedestrianSpawner");
    registry.component<OnFootController>("OnFootController");
    registry.component<RagdollLink>("RagdollLink");
    registry.component<Effect>("Effect");
    registry.component<AdvertService>("AdvertService");
}

}  // namespace kits
