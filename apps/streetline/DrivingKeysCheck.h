#pragma once
// The check that every vehicle the player can drive answers the keyboard (see check in Cli.cpp).
#include <string>
#include <vector>

#include "engine/SceneLoader.h"

namespace cli {

// In a scene where the player can take vehicles (an entering sequence, VehicleEntering) every
// driving component (VehicleController) of the scene's objects, and the race car of a race scene (a
// VehicleController on the object tagged "Player"), must have `keyboard` set, and the entering sequence too
// (F gets in and out). One line per gap: "file:line:column: what and where".
std::vector<std::string> drivingKeyGaps(const engine::StagedScene& scene,
                                        const engine::ComponentPlaces& places);

}  // namespace cli
