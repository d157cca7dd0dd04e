/*
 * Sends both solid collisions and trigger contacts to pick, so the pickup works with either kind
 * of collider. The taken_ latch closes before any reward is given, because the object stays in the
 * scene until its removal at the end of the frame.
 */
#include "game/combat/PickPistol.h"

#include "game/common/MissionRules.h"
#include "game/flow/ProgressKeys.h"
#include "game/missions/VehicleMissions.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace game {

using namespace platform;

void PickPistol::reflect(Reflect<PickPistol>& r) {
    r.field("text", &PickPistol::text);
}

void PickPistol::start() {
    text = findWithTag("EscapeText");
}

void PickPistol::onCollisionEnter(const Collision& collision) {
    if (collision.gameObject) pick(*collision.gameObject);
}

void PickPistol::onTriggerEnter(Collider& other) {
    pick(other.gameObject());
}

void PickPistol::pick(GameObject& by) {
    if (taken_ || !by.compareTag("Player")) return;
    taken_ = true;
    if (missionRules().pistolMovesMap) {
        GameObject* player = findWithTag("Player");
        // The map step is optional: with no tagged player or no UpdateMapPoints on it, the pickup
        // still goes through.
        if (auto* points = player ? player->getComponent<UpdateMapPoints>() : nullptr)
            points->UpdatePointsOnMap();
    }
    // Written only when the key holds 0, so any other stored value is kept, while the magazines
    // are added either way.
    if (keys::Weapon1.get() == 0) keys::Weapon1.set(1);
    keys::Mags0.add(kMagazines);
    // The message shows in both cases (owned before or not).
    if (text) {
        text->setActive(true);
        if (auto* animator = text->getComponent<Animator>()) animator->setBool("DisplayText", true);
    }
    destroy(gameObject());
}

}  // namespace game
