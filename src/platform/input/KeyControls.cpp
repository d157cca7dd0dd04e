/*
 * Describes the fields of KeyControls, its nested Binding and Cycle, and TouchControl for
 * reflection, and registers both components with the enums that bindings use. The key names come
 * from keyName, so they are spelled out only in the table behind it.
 */
#include "platform/input/KeyControls.h"

#include <string>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/input/TouchControl.h"

namespace platform {

// Each string repeats its member's name; a member added to Binding needs its own entry here to be
// described too.
void KeyControls::Binding::reflect(Reflect<Binding>& r) {
    r.field("control", &Binding::control)
        .field("keys", &Binding::keys)
        .field("axes", &Binding::axes)
        .field("tap", &Binding::tap)
        .field("button", &Binding::button);
}

void KeyControls::Cycle::reflect(Reflect<Cycle>& r) {
    r.field("next", &Cycle::next)
        .field("previous", &Cycle::previous)
        .field("keys", &Cycle::keys)
        .field("current", &Cycle::current);
}

void KeyControls::reflect(Reflect<KeyControls>& r) {
    r.field("bindings", &KeyControls::bindings).field("cycles", &KeyControls::cycles);
}

void TouchControl::reflect(Reflect<TouchControl>& r) {
    r.field("hint", &TouchControl::hint);
}

void registerInput(Registry& registry) {
    std::vector<std::pair<std::string, KeyCode>> keys;
    // Starts at 0, so None gets a name as well, and stops before Count, which is a bound and not a
    // key.
    for (int i = 0; i < static_cast<int>(KeyCode::Count); ++i) {
        const auto k = static_cast<KeyCode>(i);
        keys.emplace_back(std::string(keyName(k)), k);
    }
    registry.enumeration<KeyCode>("KeyCode", std::move(keys));
    // Count is left out here too, as it only sizes the axes array.
    registry.enumeration<InputAxis>("InputAxis", {{"Horizontal", InputAxis::Horizontal},
                                                  {"Vertical", InputAxis::Vertical},
                                                  {"LookX", InputAxis::LookX},
                                                  {"LookY", InputAxis::LookY}});
    registry.enumeration<KeyTap>(
        "KeyTap", {{"None", KeyTap::None}, {"Press", KeyTap::Press}, {"Release", KeyTap::Release}});
    registry.component<KeyControls>("KeyControls");
    registry.component<TouchControl>("TouchControl");
}

}  // namespace platform
