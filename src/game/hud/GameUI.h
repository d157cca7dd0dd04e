#pragma once
// GameUI: the HUD switcher and the driving dashboard, plus the big map's zoom limit.
//
// Start step: a copy of the map's player icon is made at the world origin with no rotation and
// kept in the static `instPlayerIcon` (the vehicle kit's big map centres itself on it).
// Each per-frame step, the first that applies:
//   - the big map is open: its camera's orthographic size is kept within -1200 .. -200, and
//     nothing else changes (controls and dashboard keep their last state);
//   - the player drives (the kit's vehicle camera is on): the dashboard shows the driven
//     vehicle (ShowVehicleUI) and the driving controls replace the on-foot ones;
//   - on foot: the on-foot controls replace the driving ones and the dashboard is switched off.
// A vehicle value that is NaN or infinite shows as 0. A missing panel, label or vehicle part skips
// that one element.
#include "kits/vehicles/VehicleController.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Template.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

class GameUI : public platform::Behaviour {
  public:
    struct Panels {
        platform::Ref<platform::GameObject> tachometer;
        platform::Ref<platform::GameObject> bigMap;
        platform::Ref<platform::GameObject> vehicleControl;
        platform::Ref<platform::GameObject> playerControl;
        platform::Ref<platform::GameObject> miniMap;
        static void reflect(platform::Reflect<Panels>& r);
        bool operator==(const Panels&) const = default;
    };
    struct MapUI {
        platform::Template playerIcon;
        platform::Ref<platform::Camera> bigMapView;
        platform::Ref<platform::Camera> miniMapView;
        platform::Ref<platform::GameObject> mapPlane;
        static void reflect(platform::Reflect<MapUI>& r);
        bool operator==(const MapUI&) const = default;
    };
    struct VehicleUI {
        platform::Ref<platform::Image> tachometerNeedle;
        platform::Ref<platform::Image> barShiftGUI;
        platform::Ref<platform::Text> speedText;
        platform::Ref<platform::Text> gearText;
        static void reflect(platform::Reflect<VehicleUI>& r);
        bool operator==(const VehicleUI&) const = default;
    };

    static platform::Ref<platform::GameObject> instPlayerIcon;

    Panels panels;
    MapUI mapUI;
    VehicleUI vehicleUI;
    int32_t gearst = 0;
    float thisAngle = -150.0f;
    platform::Ref<kits::VehicleController> vehicleController;

    static void reflect(platform::Reflect<GameUI>& r);

    void ShowVehicleUI();

    void start() override;
    void update() override;
};

// A vehicle value as the dashboard shows it: NaN or infinite reads 0.
float shownValue(float v);
// `v` truncated toward zero, within the 32-bit range; NaN or infinite gives 0.
int32_t truncatedInt(float v);
// The tachometer angle for `rpm`: rpm / 20 - 175, within -180 .. 90.
float tachometerAngle(float rpm);

}  // namespace game
