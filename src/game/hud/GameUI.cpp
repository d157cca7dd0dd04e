/*
 * Chooses on each update which of the map, driving and on-foot states the HUD is in, and fills the
 * dashboard from the driven vehicle. Control panels are shown and hidden through their CanvasGroup
 * and stay active, while the tachometer panel is switched as a whole object. ShowVehicleUI looks
 * the vehicle up again on each call, so a change of vehicle shows at once, and raw vehicle floats
 * pass through shownValue, truncatedInt or tachometerAngle before they reach a label or transform.
 */
#include "game/hud/GameUI.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kits/vehicles/VehicleKitManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace game {

using namespace platform;

Ref<GameObject> GameUI::instPlayerIcon;

void GameUI::Panels::reflect(Reflect<Panels>& r) {
    r.field("tachometer", &Panels::tachometer)
        .field("bigMap", &Panels::bigMap)
        .field("vehicleControl", &Panels::vehicleControl)
        .field("playerControl", &Panels::playerControl)
        .field("miniMap", &Panels::miniMap);
}

void GameUI::MapUI::reflect(Reflect<MapUI>& r) {
    r.field("playerIcon", &MapUI::playerIcon)
        .field("bigMapView", &MapUI::bigMapView)
        .field("miniMapView", &MapUI::miniMapView)
        .field("mapPlane", &MapUI::mapPlane);
}

void GameUI::VehicleUI::reflect(Reflect<VehicleUI>& r) {
    r.field("tachometerNeedle", &VehicleUI::tachometerNeedle)
        .field("barShiftGUI", &VehicleUI::barShiftGUI)
        .field("speedText", &VehicleUI::speedText)
        .field("gearText", &VehicleUI::gearText);
}

void GameUI::reflect(Reflect<GameUI>& r) {
    r.field("panels", &GameUI::panels)
        .field("mapUI", &GameUI::mapUI)
        .field("vehicleUI", &GameUI::vehicleUI)
        .field("gearst", &GameUI::gearst)
        .field("thisAngle", &GameUI::thisAngle)
        .field("vehicleController", &GameUI::vehicleController)
        .op("ShowVehicleUI", &GameUI::ShowVehicleUI)
        .statics("instPlayerIcon", &GameUI::instPlayerIcon, nullptr);
}

float shownValue(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

int32_t truncatedInt(float v) {
    if (!std::isfinite(v)) return 0;
    // The limits are compared as double because float cannot hold 2147483647 exactly: it rounds up
    // to 2147483648, which would overflow the cast. For example, -3.7 gives -3 and 3e9 gives
    // 2147483647.
    const double t = std::trunc(static_cast<double>(v));
    return static_cast<int32_t>(std::clamp(t, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                           static_cast<double>(std::numeric_limits<int32_t>::max())));
}

float tachometerAngle(float rpm) {
    // 0 rpm gives -175, 1000 rpm gives 50 - 175 = -125, and from 5300 rpm the angle stays at 90.
    // NaN is replaced first because clamp would let it through.
    return std::clamp(shownValue(rpm) / 20.0f - 175.0f, -180.0f, 90.0f);
}

namespace {
// Shows (alpha 1, interactable, blocking input) or hides a panel's group; a panel without one is
// skipped.
void showGroup(const Ref<GameObject>& panel, bool shown) {
    if (!panel) return;
    if (auto* g = panel->getComponent<CanvasGroup>()) {
        g->alpha = shown ? 1.0f : 0.0f;
        g->interactable = shown;
        g->blocksRaycasts = shown;
    }
}

struct GearShown {
    Color colour;
    std::string text;
};

// Picks the gear label and its colour: green for a numbered gear, red for "R", white for "N".
GearShown gearShown(const kits::VehicleController& v, int32_t gearst, float speed) {
    if (v.automaticGear) {
        // An automatic needs a speed above 1 to show a gear: gear 3 at speed 40 reads "3", gear 0
        // at 40 reads "R", and at 0.5 either reads "N".
        if (gearst >= 1 && speed > 1.0f) return {Color::green(), std::to_string(gearst)};
        if (speed > 1.0f) return {Color::red(), "R"};
        return {Color::white(), "N"};
    }
    // A manual box ignores the speed. Neutral is tested first, so it wins over whatever gear is
    // still selected.
    if (v.neutralGear) return {Color::white(), "N"};
    if (v.currentGear != 0) return {Color::green(), std::to_string(gearst)};
    return {Color::red(), "R"};
}
}  // namespace

void GameUI::start() {
    // The static is shared by all instances, so the last one started decides it; without an icon
    // template it keeps its earlier value.
    if (mapUI.playerIcon)
        instPlayerIcon = &instantiate(mapUI.playerIcon, Vector3::zero(), Quaternion::identity());
}

void GameUI::update() {
    if (panels.bigMap && panels.bigMap->activeInHierarchy()) {
        // Both limits are negative, so -200 is the upper one: a size of -100 becomes -200, and
        // -1500 becomes -1200.
        if (Camera* cam = mapUI.bigMapView.get())
            cam->orthographicSize = std::clamp(cam->orthographicSize, -1200.0f, -200.0f);
        return;
    }
    if (kits::VehicleKitManager::playerDriving()) {
        ShowVehicleUI();
        showGroup(panels.vehicleControl, true);
        showGroup(panels.playerControl, false);
        return;
    }
    showGroup(panels.vehicleControl, false);
    showGroup(panels.playerControl, true);
    if (panels.tachometer) panels.tachometer->setActive(false);
}

void GameUI::ShowVehicleUI() {
    // The driven vehicle is resolved from the kit each time; with no kit or no driven vehicle the
    // reference is cleared, so an old vehicle is not read.
    GameObject* driven = nullptr;
    if (kits::VehicleKitManager* kit = kits::VehicleKitManager::instance()) driven = kit->drivenVehicle();
    vehicleController = driven ? driven->getComponent<kits::VehicleController>() : nullptr;
    // The panel is switched on before the controller check, so it appears even without a
    // controller, with the readings it last had.
    if (panels.tachometer && !panels.tachometer->activeSelf()) panels.tachometer->setActive(true);
    if (!vehicleController) return;
    const kits::VehicleController& v = *vehicleController;

    gearst = v.currentGear;
    // The cleaned speed feeds both the label and the gear choice, so a NaN speed reads "0" and an
    // automatic then reads "N".
    const float speed = shownValue(v.speed);
    if (vehicleUI.speedText) vehicleUI.speedText->text = std::to_string(truncatedInt(speed));
    if (vehicleUI.gearText) {
        GearShown g = gearShown(v, gearst, speed);
        vehicleUI.gearText->color = g.colour;
        vehicleUI.gearText->text = std::move(g.text);
    }
    thisAngle = tachometerAngle(v.motorRpm);
    // The sign is flipped for the z rotation: at 1000 rpm, `thisAngle` is -125 and the needle
    // turns to +125 degrees.
    if (vehicleUI.tachometerNeedle)
        if (RectTransform* needle = vehicleUI.tachometerNeedle->rectTransform())
            needle->setRotation(Quaternion::euler(0.0f, 0.0f, -thisAngle));
    // The bar grows along x only: a `powerShift` of 50 gives a scale of 0.5. The value is not
    // limited, so above 100 the bar is wider than its full size.
    if (vehicleUI.barShiftGUI)
        if (RectTransform* bar = vehicleUI.barShiftGUI->rectTransform())
            bar->setLocalScale({shownValue(v.powerShift) / 100.0f, 1.0f, 1.0f});
}

}  // namespace game
