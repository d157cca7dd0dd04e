#include "platform/input/KeyControls.h"

#include <string>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/input/TouchControl.h"

namespace platform {

void KeyControls::Binding::reflect(Reflect<Binding>& r) {
    r.field("control", &Binding::control).field("keys", &Binding::keys).field("axes", &Binding::axes);
}

void KeyControls::reflect(Reflect<KeyControls>& r) {
    r.field("bindings", &KeyControls::bindings);
}

void TouchControl::reflect(Reflect<TouchControl>& r) {
    r.field("hint", &TouchControl::hint);
}

void registerInput(Registry& registry) {
    std::vector<std::pair<std::string, KeyCode>> keys;
    for (int i = 0; i < static_cast<int>(KeyCode::Count); ++i) {
        const auto k = static_cast<KeyCode>(i);
        keys.emplace_back(std::string(keyName(k)), k);
    }
    registry.enumeration<KeyCode>("KeyCode", std::move(keys));
    registry.enumeration<InputAxis>("InputAxis", {{"Horizontal", InputAxis::Horizontal},
                                                  {"Vertical", InputAxis::Vertical},
                                                  {"LookX", InputAxis::LookX},
                                                  {"LookY", InputAxis::LookY}});
    registry.component<KeyControls>("KeyControls");
    registry.component<TouchControl>("TouchControl");
}

}  // namespace platform
