/*
 * Holds the seat rules as free functions without state of their own: the caller keeps the driver
 * reference and the `driving` flag and passes them in. hasDriver has to come first, because the
 * other two take the driver as a plain reference.
 */
#include "game/hud/DriverSeat.h"

#include "game/hud/CameraViewSetting.h"
#include "kits/people/RagdollPose.h"

namespace game {

using namespace platform;

void CameraViewSetting::reflect(Reflect<CameraViewSetting>& r) {
    r.field("cameraViews", &CameraViewSetting::cameraViews)
        .field("distance", &CameraViewSetting::distance)
        .field("height", &CameraViewSetting::height)
        .field("Angle", &CameraViewSetting::Angle);
}

bool hasDriver(const Ref<GameObject>& driver) {
    // A set reference is not enough: a driver already being destroyed must not be seated or thrown
    // out again.
    return driver && !driver->isDestroying();
}

bool seatDriver(GameObject& vehicle, GameObject& driver, bool& driving, const Ref<GameObject>& sitPoint) {
    if (driver.compareTag("Player")) {
        driving = true;
        vehicle.setTag("Vehicle");
    }
    if (!driving) return false;
    if (sitPoint) {
        driver.transform().setPosition(sitPoint->transform().position());
        driver.transform().setRotation(sitPoint->transform().rotation());
    }
    return true;
}

void throwOut(GameObject& driver, const Template& ragdoll) {
    // The copy is placed and posed from the driver, so this comes before the detach and destroy.
    if (ragdoll)
        kits::poseRagdollLike(
            instantiate(ragdoll, driver.transform().position(), driver.transform().rotation()), driver);
    driver.transform().setParent(nullptr, true);
    destroy(driver);
}

}  // namespace game
