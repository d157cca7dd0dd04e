/*
 * Ties the combat component types to the string names the registry knows them by. Each type and
 * its string form a pair, and a component added to this group needs both its include and its line
 * here.
 */
#include "game/combat/RegisterCombat.h"

#include "game/combat/DestroyBullet.h"
#include "game/combat/DestroyRagdolls.h"
#include "game/combat/EnemiesActive.h"
#include "game/combat/EnemyAI.h"
#include "game/combat/GunDialogue.h"
#include "game/combat/GunFire.h"
#include "game/combat/GunSelect.h"
#include "game/combat/HealthBarDisplay.h"
#include "game/combat/InstantiateEnemies.h"
#include "game/combat/Level14Manager.h"
#include "game/combat/PickPistol.h"
#include "game/combat/pistolFirePolice.h"
#include "game/missions/PlayerHealthbar.h"

namespace game {
void registerCombat(platform::Registry& registry) {
    registry.component<EnemyAI>("EnemyAI");
    registry.component<pistolFirePolice>("pistolFirePolice");
    registry.component<InstantiateEnemies>("InstantiateEnemies");
    registry.component<EnemiesActive>("EnemiesActive");
    registry.component<DestroyBullet>("DestroyBullet");
    registry.component<Level14Manager>("Level14Manager");
    // This type comes from the missions folder but is registered with the combat group. Its string
    // is also the one pistolFirePolice::reflect passes to needsTagged for the "HealthBar" object,
    // so a rename must change both places.
    registry.component<PlayerHealthbar>("PlayerHealthbar");
    registry.component<HealthBarDisplay>("HealthBarDisplay");
    registry.component<DestroyRagdolls>("DestroyRagdolls");
    registry.component<GunFire>("GunFire");
    registry.component<GunSelect>("GunSelect");
    registry.component<GunDialogue>("GunDialogue");
    registry.component<PickPistol>("PickPistol");
}
}  // namespace game
