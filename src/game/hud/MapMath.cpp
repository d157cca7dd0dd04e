/*
 * Projects world points onto a map picture and tests the sizes that this division needs. The same
 * usableSize rule serves the load-time check and each mapping call, because sizes can still change
 * after loading.
 */
#include "game/hud/MapMath.h"

#include <cmath>

#include "platform/ui/RectTransform.h"

namespace game {

using platform::Vector2;

void targetObjects::reflect(platform::Reflect<targetObjects>& r) {
    r.field("transform", &targetObjects::transform).field("icon", &targetObjects::icon);
}

bool usableSize(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && v.x != 0.0f && v.y != 0.0f;
}

std::optional<platform::Invalid> invalidMapSizes(Vector2 terrainScale, const platform::GameObject& map) {
    if (!usableSize(terrainScale))
        return platform::Invalid{"terrainScale", "both parts must be finite and not 0"};
    const platform::RectTransform* own = platform::RectTransform::of(map);
    if (!own || !usableSize(own->sizeDelta()))
        return platform::Invalid{"",
                                 "the map picture (this object's RectTransform) needs a width and a height"};
    return std::nullopt;
}

bool worldToMap(const platform::Vector3& world, Vector2 terrainScale, Vector2 mapSize, Vector2& out) {
    if (!usableSize(terrainScale) || !usableSize(mapSize)) return false;
    // World z becomes map y, and height is ignored. With a scale of 1000 and a map width of 200, x
    // = 250 lands at 250 / 1000 * 200 = 50.
    const Vector2 m{world.x / terrainScale.x * mapSize.x, world.z / terrainScale.y * mapSize.y};
    // Finite inputs can still overflow here, so the result is tested too before `out` is written.
    if (!std::isfinite(m.x) || !std::isfinite(m.y)) return false;
    out = m;
    return true;
}

platform::Vector3 iconTurn(const platform::GameObject& object) {
    // A yaw of 90 degrees becomes a z turn of -90.
    return {0.0f, 0.0f, -object.transform().eulerAngles().y};
}

}  // namespace game
