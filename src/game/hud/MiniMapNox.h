#pragma once
// MiniMapNox: the full mini-map, on the map picture. The map turns with the main camera's heading
// and scrolls so that the player's icon stays at a fixed point of the view area; target icons
// (children of the view area, anchored at its centre) that would fall outside it are pinned to its
// edge: a circle of radius half its width, or its rectangle.
//
// Each per-frame step places the player's icon first (turning and scrolling the map), then every
// target with a transform, in array order, against the new turn and scroll. A degenerate size or
// scale (0 or not finite) at run time leaves the icons where they are; scene files refuse a zero
// terrainScale part, map picture or view area. An icon or element that is missing or destroyed
// skips that one placement.
#include <vector>

#include "game/hud/MapMath.h"
#include "platform/core/Behaviour.h"
#include "platform/ui/RectTransform.h"

namespace game {

class MiniMapNox : public platform::Behaviour {
  public:
    using targetObjects = game::targetObjects;

    platform::Ref<platform::RectTransform> miniMapRect;
    platform::Ref<platform::Image> playerIcon;
    platform::Ref<platform::Image> dummyIcon;
    platform::Ref<platform::GameObject> player;
    platform::Ref<platform::GameObject> mainCamera;
    platform::Ref<platform::RectTransform> viewArea;
    platform::Ref<platform::RectTransform> maskRect;
    std::vector<targetObjects> targets;
    platform::Vector2 terrainScale{1.0f, 1.0f};
    bool cirularView = false;
    bool invertX_Axis = false;
    bool invertY_Axis = false;
    int32_t iX = 1;
    int32_t iY = 1;

    static void reflect(platform::Reflect<MiniMapNox>& r);

    void Calculate(platform::Ref<platform::GameObject> Trans, platform::Ref<platform::Image> Img,
                   bool isPlayer);

    void awake() override;
    void start() override;
    void update() override;

  private:
    void placePlayer(platform::RectTransform& map, const platform::GameObject& who,
                     platform::RectTransform& icon, platform::Vector2 at);
    void placeTarget(const platform::GameObject& target, platform::RectTransform& icon, platform::Vector2 at);
};

// Pins the view-area point `q` into a view area of size `size`: onto the circle of radius
// 0.5 x width (circular), or into the rectangle of +-0.5 x size. False (q untouched) when the size
// is degenerate.
bool pinToViewArea(platform::Vector2& q, platform::Vector2 size, bool circular);

}  // namespace game
