/*
 * Sets each icon's position and turn directly on a map picture that itself neither turns nor
 * scrolls. The player and the targets take the same path through Calculate, so their order does
 * not affect the result.
 */
#include "game/hud/SimpleMiniMap.h"

namespace game {

using namespace platform;

void SimpleMiniMap::reflect(Reflect<SimpleMiniMap>& r) {
    r.field("miniMapRect", &SimpleMiniMap::miniMapRect)
        .field("playerIcon", &SimpleMiniMap::playerIcon)
        .field("player", &SimpleMiniMap::player)
        .field("targets", &SimpleMiniMap::targets)
        .field("terrainScale", &SimpleMiniMap::terrainScale)
        .op("Calculate", &SimpleMiniMap::Calculate)
        .validate([](const SimpleMiniMap& m) -> std::optional<Invalid> {
            if (auto bad = invalidMapSizes(m.terrainScale, m.gameObject())) return bad;
            return std::nullopt;
        });
}

void SimpleMiniMap::awake() {
    miniMapRect = RectTransform::of(gameObject());
}

void SimpleMiniMap::update() {
    Calculate(player, playerIcon, false);
    // Entries without an object or icon are passed on as they are; Calculate returns early for
    // them.
    for (const targetObjects& t : targets) Calculate(t.transform, t.icon, false);
}

// The last argument is ignored, so the player gets no special treatment.
void SimpleMiniMap::Calculate(Ref<GameObject> Trans, Ref<Image> Img, bool) {
    if (!Trans || !Img || !miniMapRect) return;
    RectTransform* icon = RectTransform::of(Img->gameObject());
    Vector2 at;
    if (!icon || !worldToMap(Trans->transform().position(), terrainScale, miniMapRect->sizeDelta(), at))
        return;
    // Nothing is pinned to the edge: with a scale of 500 and a width of 100, x = 300 gives 60,
    // beyond half the width.
    icon->setAnchoredPosition(at);
    icon->setLocalEulerAngles(iconTurn(*Trans));
}

}  // namespace game
