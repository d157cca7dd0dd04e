#pragma once
// BigMapView: the vehicle kit's full-screen map, on an object that stays active (the kit's).
//
//   mapPanel      the big-map panel (an object, shown while the map is open)
//   mapCamera     the orthographic camera looking straight down on the map
//   playerIcon    the name of the static that holds the player's marker on the map, read through
//                 the type registry ("GameUI.instPlayerIcon"; the kit does not include the game)
//   markerHeight  the height at which the marker is kept
//   zoomStep      how much ZoomIn / ZoomOut change the camera's orthographic size
//
// Each late frame step the marker (when the static holds a live object) follows the player: the
// driven vehicle while driving, else the kit manager's player; it takes that object's x and z at
// `markerHeight` and its yaw. OpenMap() shows the panel, switches the camera on and centres it
// above the marker (the camera's x and z become the marker's, its height stays). CloseMap() hides
// the panel and switches the camera off.
// ZoomIn() moves the orthographic size `zoomStep` towards 0 (never across it), ZoomOut() away
// from 0: the map's own sign is kept whatever it is (whoever clamps the size keeps the range).
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"

namespace kits {

class BigMapView : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> mapPanel;
    platform::Ref<platform::Camera> mapCamera;
    std::string playerIcon = "GameUI.instPlayerIcon";
    float markerHeight = 0.0f;
    float zoomStep = 100.0f;

    static void reflect(platform::Reflect<BigMapView>& r);

    // The marker object held by the `playerIcon` static, or nullptr.
    platform::GameObject* marker() const;
    // Puts the camera above the marker now.
    void centre();

    void OpenMap();
    void CloseMap();
    void ZoomIn();
    void ZoomOut();

    void lateUpdate() override;
};

}  // namespace kits
