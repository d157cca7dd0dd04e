#pragma once
// The device service behind Application, Intent/Activity, BusyIndicator and the screen
// orientation: what the phone's system would do for the game. Requests arrive checked; the
// headless backend logs and records them.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Service.h"
#include "platform/device/BusyIndicator.h"
#include "platform/render/Screen.h"

namespace platform {

class Intent;

class DeviceService : public Service {
  public:
    // An http or https link to open in the system's browser.
    virtual void openURL(const std::string& url) = 0;
    virtual void startActivity(const std::string& activity, const Intent& intent) = 0;
    virtual BusyIndicatorStyle busyStyle() const = 0;
    virtual void setBusyStyle(BusyIndicatorStyle style) = 0;
    virtual bool busyRunning() const = 0;
    virtual void setBusyRunning(bool running) = 0;
    virtual ScreenOrientation orientation() const = 0;
    virtual void setOrientation(ScreenOrientation orientation) = 0;
};

}  // namespace platform
