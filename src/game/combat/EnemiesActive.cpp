/*
 * Turns a trigger contact into an ambush, with oneTime as the latch: true means still armed. The
 * car's driving component is switched off before its body is frozen, then the two templates are
 * placed and the attack flag shared by the enemies is raised.
 */
#include "game/combat/EnemiesActive.h"

#include "game/combat/EnemyAI.h"
#include "kits/vehicles/TrafficCar.h"
#include "kits/vehicles/VehicleBody.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace game {

using namespace platform;

void EnemiesActive::reflect(Reflect<EnemiesActive>& r) {
    r.field("enemies", &EnemiesActive::enemies)
        .field("insPoints", &EnemiesActive::insPoints)
        .field("oneTime", &EnemiesActive::oneTime)
        .validate([](const EnemiesActive& a) -> std::optional<Invalid> {
            // The trigger step reads entries 0 and 1 of both lists with at(), which throws on a
            // shorter list.
            if (a.enemies.size() < 2) return Invalid{"enemies", "needs at least 2 templates"};
            if (a.insPoints.size() < 2) return Invalid{"insPoints", "needs at least 2 spawn points"};
            return std::nullopt;
        });
}

void EnemiesActive::start() {
    oneTime = true;
}

void EnemiesActive::onTriggerEnter(Collider& other) {
    if (!oneTime || !other.compareTag("OpponentCar")) return;
    GameObject& car = other.gameObject();
    Ref<kits::TrafficCar>(car.getComponentInParent<kits::TrafficCar>())->setEnabled(false);
    // The collider's own body comes first; without one, the search goes up through the car's
    // parents.
    Rigidbody* body = other.attachedRigidbody();
    kits::freezeBody(*Ref<Rigidbody>(body ? body : car.getComponentInParent<Rigidbody>()));
    for (size_t i = 0; i < 2; ++i)
        instantiate(enemies.at(i), insPoints.at(i)->position(), insPoints.at(i)->rotation());
    EnemyAI::attackNow = true;
    oneTime = false;
}

}  // namespace game
