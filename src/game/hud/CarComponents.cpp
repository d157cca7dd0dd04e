/*
 * Runs a car's driver seat as one decision per late step. DriverEnter and LeavingCar only set and
 * clear the driver reference; lateUpdate then asks the seat helpers shared with the motorbike
 * whether someone is there and whether they stay seated. Just a driver who does not stay reaches
 * the door-handle and ragdoll part.
 */
#include "game/hud/CarComponents.h"

#include "game/hud/DriverSeat.h"
#include "platform/core/Log.h"

namespace game {

using namespace platform;

void CarComponents::reflect(Reflect<CarComponents>& r) {
    r.field("handleTrigger", &CarComponents::handleTrigger)
        .field("door", &CarComponents::door)
        .field("sitPoint", &CarComponents::sitPoint)
        .field("driver", &CarComponents::driver)
        .field("driverRagd", &CarComponents::driverRagd)
        .field("point1", &CarComponents::point1)
        .field("point2", &CarComponents::point2)
        .field("oneTime", &CarComponents::oneTime)
        .field("deathSoundClips", &CarComponents::deathSoundClips)
        .field("cameraViewSetting", &CarComponents::cameraViewSetting)
        .field("driving", &CarComponents::driving)
        .op("DriverEnter", &CarComponents::DriverEnter)
        .op("LeavingCar", &CarComponents::LeavingCar);
}

void CarComponents::DriverEnter(Ref<GameObject> driverPlayer) {
    driver = driverPlayer;
}

void CarComponents::LeavingCar() {
    driver.reset();
}

void CarComponents::start() {
    oneTime = true;
}

void CarComponents::lateUpdate() {
    if (!hasDriver(driver)) return;
    GameObject& who = *driver;
    // `driving` goes in by reference: for a driver tagged "Player" a cleared flag is set back to
    // true here, so the steps below run for other drivers only.
    if (seatDriver(gameObject(), who, driving, sitPoint)) return;
    if (handleTrigger) {
        who.transform().setPosition(handleTrigger->transform().position());
        who.transform().setRotation(handleTrigger->transform().rotation());
    }
    // Logged in every step: a driver held at the handle (the ragdoll already spent) each time.
    log(driverRagd.name);
    log("Driver is" + who.name());
    if (oneTime) {
        // The driver already stands at the handle, so the ragdoll appears at the door, not in the
        // seat.
        throwOut(who, driverRagd);
        oneTime = false;
    }
}

}  // namespace game
