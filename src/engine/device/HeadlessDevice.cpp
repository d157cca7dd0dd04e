/*
 * Records device requests in memory, stamping intents and events with the current frame, and
 * echoes them to the platform log. Busy and orientation setters store the new state and then pass
 * through note(), which adds the event. Opening a link is the one request that can reach the real
 * system, and only when launchLinks is set.
 */
#include "engine/device/HeadlessDevice.h"

#include "engine/device/SystemOpener.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/device/Intent.h"

namespace engine {

namespace {
template <class E>
std::string enumText(E value) {
    return platform::typeDesc<E>()->enumName(static_cast<int64_t>(value));
}
}  // namespace

void HeadlessDevice::openURL(const std::string& url) {
    links_.push_back(url);
    platform::log("openURL " + url);
    if (launchLinks) {
        std::string error;
        // A negative result means the opener did not start. That is only logged, and the link
        // stays recorded.
        if (spawnOpener(url, &error) < 0) platform::log("openURL: could not start the opener: " + error);
    }
}

void HeadlessDevice::startActivity(const std::string& activity, const platform::Intent& intent) {
    StartedIntent s;
    s.activity = activity;
    s.className = intent.className();
    s.action = intent.action();
    s.type = intent.type();
    s.extras = intent.extras();
    s.frame = world_.timeState().frameCount;
    platform::log("startActivity " + s.action + " " + s.type);
    intents_.push_back(std::move(s));
}

void HeadlessDevice::note(std::string what) {
    // Must log before the next line moves the text away.
    platform::log(what);
    events_.push_back({std::move(what), world_.timeState().frameCount});
}

void HeadlessDevice::setBusyStyle(platform::BusyIndicatorStyle style) {
    busyStyle_ = style;
    note("busy style " + enumText(style));
}

void HeadlessDevice::setBusyRunning(bool running) {
    busyRunning_ = running;
    note(running ? "busy start" : "busy stop");
}

void HeadlessDevice::setOrientation(platform::ScreenOrientation orientation) {
    orientation_ = orientation;
    note("orientation " + enumText(orientation));
}

}  // namespace engine
