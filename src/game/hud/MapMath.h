#pragma once
// What the two mini-maps share: the world-to-map mapping and the icon turn of a tracked object,
// and the tracked-target record.
#include <optional>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/math/Vector2.h"
#include "platform/ui/Image.h"

namespace game {

// One tracked target of a mini-map: the object and its icon.
struct targetObjects {
    platform::Ref<platform::GameObject> transform;
    platform::Ref<platform::Image> icon;

    static void reflect(platform::Reflect<targetObjects>& r);
    bool operator==(const targetObjects&) const = default;
};

// True when both parts of `v` are finite and not 0 (a size or scale the mapping can divide by).
bool usableSize(platform::Vector2 v);

// The load-time check both mini-maps share: a usable `terrainScale` and a map picture (the map
// object's own RectTransform) with a width and a height.
std::optional<platform::Invalid> invalidMapSizes(platform::Vector2 terrainScale,
                                                 const platform::GameObject& map);

// The map position of the world point `world` on a map picture of size `mapSize` that shows
// `terrainScale` world units across: (x / sx * w, z / sz * h). False (and `out` untouched) when
// the scale or the size is degenerate or the point is not finite.
bool worldToMap(const platform::Vector3& world, platform::Vector2 terrainScale, platform::Vector2 mapSize,
                platform::Vector2& out);

// The local rotation an icon of `object` takes: (0, 0, -yaw) in degrees.
platform::Vector3 iconTurn(const platform::GameObject& object);

}  // namespace game
