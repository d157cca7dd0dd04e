#pragma once
// SimpleMiniMap: a fixed mini-map on the map picture. Each per-frame step puts the player's icon
// and then every target's icon at its map position, turned by the object's heading; the map itself
// neither turns nor scrolls and nothing is pinned. An entry with a missing object or icon is
// skipped, and a degenerate size or scale leaves the icons where they are.
#include <vector>

#include "game/hud/MapMath.h"
#include "platform/core/Behaviour.h"
#include "platform/ui/RectTransform.h"

namespace game {

class SimpleMiniMap : public platform::Behaviour {
  public:
    using targetObjects = game::targetObjects;

    platform::Ref<platform::RectTransform> miniMapRect;
    platform::Ref<platform::Image> playerIcon;
    platform::Ref<platform::GameObject> player;
    std::vector<targetObjects> targets;
    platform::Vector2 terrainScale{1.0f, 1.0f};

    static void reflect(platform::Reflect<SimpleMiniMap>& r);

    void Calculate(platform::Ref<platform::GameObject> Trans, platform::Ref<platform::Image> Img,
                   bool isPlayer);

    void awake() override;
    void update() override;
};

}  // namespace game
