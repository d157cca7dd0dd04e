/*
 * Forwards each busy indicator call to the device service. The service is looked up anew every
 * time and no state is kept here, so a caller should not expect a style to be remembered without
 * one.
 */
#include "platform/device/BusyIndicator.h"

#include "platform/device/DeviceService.h"

namespace platform {

BusyIndicatorStyle BusyIndicator::style() {
    const DeviceService* s = findService<DeviceService>();
    return s ? s->busyStyle() : BusyIndicatorStyle::DontShow;
}
void BusyIndicator::setStyle(BusyIndicatorStyle style) {
    if (DeviceService* s = findService<DeviceService>()) s->setBusyStyle(style);
}
void BusyIndicator::start() {
    if (DeviceService* s = findService<DeviceService>()) s->setBusyRunning(true);
}
void BusyIndicator::stop() {
    if (DeviceService* s = findService<DeviceService>()) s->setBusyRunning(false);
}
// Without a service this reads false, just as style() reads DontShow.
bool BusyIndicator::isRunning() {
    const DeviceService* s = findService<DeviceService>();
    return s && s->busyRunning();
}

}  // namespace platform
