/*
 * Enters HUD components into the registry the caller passes in, pairing each class with a text
 * name.
 */
#include "game/hud/RegisterHud.h"

#include "game/hud/CursorLockHide.h"
#include "game/hud/EnterReach.h"
#include "game/hud/FPSDisplay.h"
#include "game/hud/ObjectiveMarker.h"
#include "game/hud/SetCoinsText.h"
#include "game/hud/SetEnergyBar.h"
#include "game/hud/SetMoneyText.h"
#include "game/hud/SetRankText.h"
#include "game/hud/SetValueChallegesCom.h"
#include "game/hud/rotate.h"
#include "game/hud/takeScreenShot.h"

namespace game {
// Each name repeats its class name letter for letter, odd spellings and lower-case initials
// included. The compiler does not compare the string with the type, so renaming a class leaves its
// registered name unchanged. KeyLabel cannot be created by itself, as its `shown` is pure virtual.
void registerHud(platform::Registry& registry) {
    registry.component<SetCoinsText>("SetCoinsText");
    registry.component<SetMoneyText>("SetMoneyText");
    registry.component<SetEnergyBar>("SetEnergyBar");
    registry.component<SetRankText>("SetRankText");
    registry.component<SetValueChallegesCom>("SetValueChallegesCom");
    registry.component<FPSDisplay>("FPSDisplay");
    registry.component<takeScreenShot>("takeScreenShot");
    registry.component<rotate>("rotate");
    registry.component<CursorLockHide>("CursorLockHide");
    registry.component<EnterReach>("EnterReach");
    registry.component<ObjectiveMarker>("ObjectiveMarker");
}
}  // namespace game
