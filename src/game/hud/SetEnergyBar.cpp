/*
 * Seeds the stored energy when needed, then copies it to the image's fill on each update.
 */
#include "game/hud/SetEnergyBar.h"

#include "game/flow/ProgressKeys.h"

namespace game {

using namespace platform;

void SetEnergyBar::reflect(Reflect<SetEnergyBar>& r) {
    r.field("EnergyBar", &SetEnergyBar::EnergyBar);
}

void SetEnergyBar::start() {
    EnergyBar = getComponent<Image>();
    // The flag decides, not the value, so energy that has dropped to 0 is not refilled.
    if (keys::EnergysetFirst.get() == 0) {
        keys::Energy.set(1.0f);
        keys::EnergysetFirst.set(1);
    }
}

void SetEnergyBar::update() {
    EnergyBar->setFillAmount(keys::Energy.get());
}

}  // namespace game
