/*
 * Holds a rider between DriverSend and DriverNull and settles that rider's place in lateUpdate. A
 * step ends early with no live rider or once seatDriver reports the rider seated; otherwise
 * throwOut runs. No flag limits the throw, so a later rider is thrown in the same way.
 */
#include "game/hud/BikeComponents.h"

#include "game/hud/DriverSeat.h"

namespace game {

using namespace platform;

void BikeComponents::reflect(Reflect<BikeComponents>& r) {
    r.field("handleTrigger", &BikeComponents::handleTrigger)
        .field("sitPoint", &BikeComponents::sitPoint)
        .field("driver", &BikeComponents::driver)
        .field("deathSoundClips", &BikeComponents::deathSoundClips)
        .field("driving", &BikeComponents::driving)
        .field("cameraViewSetting", &BikeComponents::cameraViewSetting)
        .field("driverRagd", &BikeComponents::driverRagd)
        .op("DriverSend", &BikeComponents::DriverSend)
        .op("DriverNull", &BikeComponents::DriverNull);
}

void BikeComponents::DriverSend(Ref<GameObject> rider) {
    driver = rider;
}

void BikeComponents::DriverNull() {
    driver.reset();
}

void BikeComponents::lateUpdate() {
    if (!hasDriver(driver)) return;
    GameObject& who = *driver;
    if (seatDriver(gameObject(), who, driving, sitPoint)) return;
    throwOut(who, driverRagd);
}

}  // namespace game
