#pragma once
// HeadlessDevice: the device service of a world without a phone. Links, started intents, busy
// indicator changes and orientation requests are logged (one line each) and recorded in order.
// With launchLinks set (the desktop build) a link also goes to the system's opener
// (SystemOpener.h); headless it never leaves the process.
#include <string>
#include <utility>
#include <vector>

#include "engine/World.h"
#include "platform/device/DeviceService.h"

namespace engine {

struct StartedIntent {
    std::string activity;
    std::string className;
    std::string action;
    std::string type;
    std::vector<std::pair<std::string, std::string>> extras;
    uint64_t frame = 0;
};

struct DeviceEvent {
    std::string what;  // "busy style Large", "busy start", "busy stop", "orientation Portrait"
    uint64_t frame = 0;
};

class HeadlessDevice final : public System, public platform::DeviceService {
  public:
    explicit HeadlessDevice(World& world) : world_(world) {}

    // platform::DeviceService
    void openURL(const std::string& url) override;
    void startActivity(const std::string& activity, const platform::Intent& intent) override;
    platform::BusyIndicatorStyle busyStyle() const override { return busyStyle_; }
    void setBusyStyle(platform::BusyIndicatorStyle style) override;
    bool busyRunning() const override { return busyRunning_; }
    void setBusyRunning(bool running) override;
    platform::ScreenOrientation orientation() const override { return orientation_; }
    void setOrientation(platform::ScreenOrientation orientation) override;

    const std::vector<std::string>& links() const { return links_; }
    const std::vector<StartedIntent>& intents() const { return intents_; }
    const std::vector<DeviceEvent>& events() const { return events_; }
    bool launchLinks = false;
    // Where the scenario's "since the last expect" views start.
    size_t linkMark = 0;
    size_t intentMark = 0;
    // Drops the record of links, intents and events so far (a long headless run keeps only what it
    // reads); the current busy state and orientation stay.
    void forgetRecords() {
        links_.clear();
        intents_.clear();
        events_.clear();
        linkMark = intentMark = 0;
    }

  private:
    void note(std::string what);
    World& world_;
    platform::BusyIndicatorStyle busyStyle_ = platform::BusyIndicatorStyle::DontShow;
    bool busyRunning_ = false;
    platform::ScreenOrientation orientation_ = platform::ScreenOrientation::LandscapeLeft;
    std::vector<std::string> links_;
    std::vector<StartedIntent> intents_;
    std::vector<DeviceEvent> events_;
};

}  // namespace engine
