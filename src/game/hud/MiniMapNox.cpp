/*
 * Places the player's icon on the map picture, turns and scrolls the picture under the view area,
 * then converts each target from map to view-area coordinates and pins it there. Calculate does
 * the shared world-to-map step and hands the point to placePlayer or placeTarget. The order in
 * update matters, since targets are measured through the map's current turn and position. The one
 * `dummyIcon` is reused as a probe for every target, so each target must be finished before the
 * next begins.
 */
#include "game/hud/MiniMapNox.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectUtility.h"

namespace game {

using namespace platform;

void MiniMapNox::reflect(Reflect<MiniMapNox>& r) {
    r.field("miniMapRect", &MiniMapNox::miniMapRect)
        .field("playerIcon", &MiniMapNox::playerIcon)
        .field("dummyIcon", &MiniMapNox::dummyIcon)
        .field("player", &MiniMapNox::player)
        .field("mainCamera", &MiniMapNox::mainCamera)
        .field("viewArea", &MiniMapNox::viewArea)
        .field("maskRect", &MiniMapNox::maskRect)
        .field("targets", &MiniMapNox::targets)
        .field("terrainScale", &MiniMapNox::terrainScale)
        .field("cirularView", &MiniMapNox::cirularView)
        .field("invertX_Axis", &MiniMapNox::invertX_Axis)
        .field("invertY_Axis", &MiniMapNox::invertY_Axis)
        .field("iX", &MiniMapNox::iX)
        .field("iY", &MiniMapNox::iY)
        .op("Calculate", &MiniMapNox::Calculate)
        .validate([](const MiniMapNox& m) -> std::optional<Invalid> {
            if (auto bad = invalidMapSizes(m.terrainScale, m.gameObject())) return bad;
            // An unset view area is accepted: the map then does not scroll and targets are not
            // placed.
            if (m.viewArea && !usableSize(m.viewArea->sizeDelta()))
                return Invalid{"viewArea", "the view area needs a width and a height"};
            return std::nullopt;
        });
}

bool pinToViewArea(Vector2& q, Vector2 size, bool circular) {
    if (!usableSize(size)) return false;
    if (circular) {
        const float radius = 0.5f * size.x;
        const float length = std::sqrt(q.x * q.x + q.y * q.y);
        // Only the width sets the circle. With a width of 200 the radius is 100, so (120, 160), of
        // length 200, has direction (0.6, 0.8) and is pulled in to (60, 80).
        if (length > radius) {
            const Vector2 direction = length > 0.00001f ? Vector2{q.x / length, q.y / length} : Vector2{};
            q = {direction.x * radius, direction.y * radius};
        }
    } else {
        // Each axis is clamped as a fraction of the size. In a 200 x 100 area, (150, -20) gives
        // 0.75 and -0.2, and so ends at (100, -20).
        q.x = std::clamp(q.x / size.x, -0.5f, 0.5f) * size.x;
        q.y = std::clamp(q.y / size.y, -0.5f, 0.5f) * size.y;
    }
    // A NaN point passes the comparisons above unchanged and is caught here; on this path `q` may
    // already have been altered.
    return std::isfinite(q.x) && std::isfinite(q.y);
}

void MiniMapNox::awake() {
    miniMapRect = RectTransform::of(gameObject());
}

void MiniMapNox::start() {
    // The view area's mask goes off before the other goes on, so if both references name the same
    // object its mask ends up on.
    if (viewArea)
        if (auto* mask = viewArea->getComponent<Mask>()) mask->setEnabled(false);
    if (maskRect)
        if (auto* mask = maskRect->getComponent<Mask>()) mask->setEnabled(true);
    // The signs are worked out only here; changing the invert flags later has no effect until
    // start runs again.
    iX = invertX_Axis ? -1 : 1;
    iY = invertY_Axis ? -1 : 1;
}

void MiniMapNox::update() {
    Calculate(player, playerIcon, true);
    for (const targetObjects& t : targets)
        if (t.transform) Calculate(t.transform, t.icon, false);
}

void MiniMapNox::Calculate(Ref<GameObject> Trans, Ref<Image> Img, bool isPlayer) {
    if (!Trans || !Img || !miniMapRect) return;
    RectTransform* icon = RectTransform::of(Img->gameObject());
    Vector2 at;
    if (!icon || !worldToMap(Trans->transform().position(), terrainScale, miniMapRect->sizeDelta(), at))
        return;
    if (isPlayer)
        placePlayer(*miniMapRect, *Trans, *icon, at);
    else
        placeTarget(*Trans, *icon, at);
}

void MiniMapNox::placePlayer(RectTransform& map, const GameObject& who, RectTransform& icon, Vector2 at) {
    // The icon's position and the map's turn are set before the scroll is worked out, because both
    // move the point on screen that the scroll measures.
    icon.setAnchoredPosition(at);
    icon.setLocalEulerAngles(iconTurn(who));
    // `mainCamera` only switches the turn on; the heading is the running main camera's (none: no turn).
    if (mainCamera && mainCamera->activeInHierarchy())
        if (const Camera* cam = Camera::main())
            map.setLocalEulerAngles({0.0f, 0.0f, cam->transform().eulerAngles().y});
    // The scroll follows the `playerIcon` field, not the `icon` argument; the two are the same
    // when update makes the call.
    if (!viewArea || !playerIcon) return;
    const RectTransform* shown = RectTransform::of(playerIcon->gameObject());
    const Vector2 size = viewArea->sizeDelta();
    Vector2 p;
    if (!shown || !std::isfinite(size.x) || !std::isfinite(size.y)) return;
    const Vector3 screen = shown->position();
    if (!RectUtility::screenPointToLocalPointInRectangle(*viewArea, {screen.x, screen.y}, nullptr, p)) return;
    const Vector2 va = viewArea->anchoredPosition();
    const Vector2 own = map.anchoredPosition();
    // Shifts the map by the icon's distance from its fixed point. With va.x = 0, p.x = 30, own.x =
    // 10, width 200 and iX = 1, next.x is -120: the map moves by -130 and, at equal scales, the
    // icon goes from 30 to -100. Measured again there, the result is still -120, so the scroll
    // settles. With iX = -1 the icon goes to +100 instead.
    const Vector2 next{va.x - p.x + own.x - 0.5f * size.x * static_cast<float>(iX),
                       va.y - p.y + own.y - 0.5f * size.y * static_cast<float>(iY)};
    // The next frame starts from this position, so a NaN stored here would carry over into every
    // later scroll.
    if (std::isfinite(next.x) && std::isfinite(next.y)) map.setAnchoredPosition(next);
}

void MiniMapNox::placeTarget(const GameObject& target, RectTransform& icon, Vector2 at) {
    if (!dummyIcon || !viewArea) return;
    RectTransform* dummy = RectTransform::of(dummyIcon->gameObject());
    if (!dummy) return;
    // The dummy takes the target's map position and turn, and its resulting screen position is
    // then read back in view-area coordinates.
    dummy->setAnchoredPosition(at);
    dummy->setLocalEulerAngles(iconTurn(target));
    const Vector3 screen = dummy->position();
    Vector2 q;
    if (!RectUtility::screenPointToLocalPointInRectangle(*viewArea, {screen.x, screen.y}, nullptr, q)) return;
    if (!pinToViewArea(q, viewArea->sizeDelta(), cirularView)) return;
    icon.setAnchoredPosition(q);
    // The dummy's world rotation is copied, not its local one, so turns inherited from its parents
    // reach the icon as well.
    icon.setRotation(dummy->rotation());
}

}  // namespace game
