#include "platform/render/Screen.h"

#include "platform/device/DeviceService.h"

namespace platform {

// width() and height() come from the running world (core/Runtime.cpp).

ScreenOrientation Screen::orientation() {
    const DeviceService* s = findService<DeviceService>();
    return s ? s->orientation() : ScreenOrientation::LandscapeLeft;
}

void Screen::setOrientation(ScreenOrientation orientation) {
    if (DeviceService* s = findService<DeviceService>()) s->setOrientation(orientation);
}

}  // namespace platform
