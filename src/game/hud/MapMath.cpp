#include "game/hud/MapMath.h"

#include <cmath>

namespace game {

using platform::Vector2;

void targetObjects::reflect(platform::Reflect<targetObjects>& r) {
    r.field("transform", &targetObjects::transform).field("icon", &targetObjects::icon);
}

bool usableSize(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && v.x != 0.0f && v.y != 0.0f;
}

bool worldToMap(const platform::Vector3& world, Vector2 terrainScale, Vector2 mapSize, Vector2& out) {
    if (!usableSize(terrainScale) || !usableSize(mapSize)) return false;
    const Vector2 m{world.x / terrainScale.x * mapSize.x, world.z / terrainScale.y * mapSize.y};
    if (!std::isfinite(m.x) || !std::isfinite(m.y)) return false;
    out = m;
    return true;
}

platform::Vector3 iconTurn(const platform::GameObject& object) {
    return {0.0f, 0.0f, -object.transform().eulerAngles().y};
}

}  // namespace game
