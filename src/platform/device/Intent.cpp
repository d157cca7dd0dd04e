/*
 * Builds up the data of an intent and hands it, with the activity's name, to the device service.
 * The setters only store values; nothing reaches the service until startActivity.
 */
#include "platform/device/Intent.h"

#include <array>

#include "platform/core/Log.h"
#include "platform/device/DeviceService.h"

namespace platform {

std::string Intent::constant(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> table{{
        {"ACTION_SEND", "android.intent.action.SEND"},
        {"ACTION_VIEW", "android.intent.action.VIEW"},
        {"EXTRA_SUBJECT", "android.intent.extra.SUBJECT"},
        {"EXTRA_TEXT", "android.intent.extra.TEXT"},
        {"EXTRA_TITLE", "android.intent.extra.TITLE"},
        {"EXTRA_EMAIL", "android.intent.extra.EMAIL"},
    }};
    // Names match exactly, including case; a miss falls through to the log line and an empty
    // string.
    for (const auto& [n, v] : table)
        if (n == name) return std::string(v);
    log("Intent: no constant \"" + std::string(name) + "\"");
    return {};
}

Intent& Intent::setAction(std::string action) {
    action_ = std::move(action);
    return *this;
}

Intent& Intent::setType(std::string type) {
    type_ = std::move(type);
    return *this;
}

// Keys stay unique because an existing entry is overwritten in place, which also keeps its
// position. Returning *this lets calls be chained.
Intent& Intent::putExtra(const std::string& key, std::string value) {
    for (auto& [k, v] : extras_)
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    extras_.emplace_back(key, std::move(value));
    return *this;
}

// The pointer refers into extras_, so a later putExtra that adds a key may invalidate it.
const std::string* Intent::extra(std::string_view key) const {
    for (const auto& [k, v] : extras_)
        if (k == key) return &v;
    return nullptr;
}

Activity Activity::current() {
    return Activity("com.streetline.game.MainActivity");
}

bool Activity::canStart() {
    return findService<DeviceService>() != nullptr;
}

// Without a service the intent is dropped silently; canStart() tells beforehand.
void Activity::startActivity(const Intent& intent) const {
    if (DeviceService* s = findService<DeviceService>()) s->startActivity(name_, intent);
}

}  // namespace platform
