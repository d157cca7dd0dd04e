/*
 * Turns a foot's trigger entry into one message to the root of the foot's own hierarchy, with
 * surfaceName() supplying the name for ground that is not terrain.
 */
#include "game/camera/FootStepTrigger.h"

#include <algorithm>

#include "game/camera/FootStepHandler.h"
#include "kits/Contracts.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace game {

using namespace platform;

void FootStepTrigger::reflect(Reflect<FootStepTrigger>&) {}

std::string FootStepTrigger::surfaceName(const GameObject& ground) {
    const Renderer* renderer = ground.getComponent<Renderer>();
    const FootStepHandler* handler = ground.getComponent<FootStepHandler>();
    // The clamp comes before the cast: -1 becomes 0 instead of a huge unsigned index. With two
    // materials, index 2 fails the check below and gives an empty name.
    const size_t i = handler ? static_cast<size_t>(std::max(0, handler->materialIndex)) : 0;
    if (!renderer || i >= renderer->materials.size()) return {};
    const Material* m = renderer->materials[i].get();
    if (!m) return {};
    if (!handler || handler->stepHandleType == StepHandleType::materialName) return m->name();
    if (handler->stepHandleType == StepHandleType::textureName) {
        const Texture* t = m->mainTexture.get();
        return t ? t->name() : std::string();
    }
    return {};
}

void FootStepTrigger::onTriggerEnter(Collider& other) {
    const GameObject& ground = other.gameObject();
    if (ground.compareTag("Player")) return;
    GameObject& character = transform().root().gameObject();
    // Tested before the renderer check, so terrain is reported even without a Renderer.
    if (other.isTerrain()) {
        character.sendMessage(kits::contract::character::kStepOnTerrain);
        return;
    }
    const Renderer* renderer = ground.getComponent<Renderer>();
    if (!renderer || renderer->materials.empty()) return;
    // The name can still be empty here, for example when the chosen material is null; the message
    // goes out regardless.
    character.sendMessage(kits::contract::character::kStepOnMesh, surfaceName(ground));
}

}  // namespace game
