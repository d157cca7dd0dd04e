/*
 * Turns a press on a UI rectangle into a held vehicle input. Each update tests the touches and the
 * pointer, writes the value while pressed and remembers what the vehicle then reports. The first
 * update without a press, or disabling, goes through letGo, which zeroes the input only if that
 * remembered reading still stands.
 */
#include "kits/vehicles/DriveButton.h"

#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectUtility.h"

namespace kits {

using namespace platform;

void DriveButton::reflect(Reflect<DriveButton>& r) {
    r.field("vehicle", &DriveButton::vehicle)
        .field("input", &DriveButton::input)
        .field("value", &DriveButton::value)
        .field("pressed", &DriveButton::pressed);
}

void DriveButton::registerTypes(Registry& registry) {
    registry.enumeration<DriveInput>("DriveInput", {{"Throttle", DriveInput::Throttle},
                                                    {"Brake", DriveInput::Brake},
                                                    {"Steering", DriveInput::Steering},
                                                    {"Boost", DriveInput::Boost}});
}

bool DriveButton::touched() const {
    const auto* rect = getComponent<RectTransform>();
    if (!rect) return false;
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch& t = Input::getTouch(i);
        // A lifted or cancelled finger can still be listed for this frame and must not count as
        // holding.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        if (RectUtility::rectangleContainsScreenPoint(*rect, t.position)) return true;
    }
    return Input::getMouseButton(0) &&
           RectUtility::rectangleContainsScreenPoint(*rect, Input::mousePosition());
}

float DriveButton::current() const {
    switch (input) {
        case DriveInput::Throttle:
            return vehicle->throttle;
        case DriveInput::Brake:
            return vehicle->brake;
        case DriveInput::Steering:
            return vehicle->steering;
        case DriveInput::Boost:
            return vehicle->boost ? 1.0f : 0.0f;
    }
    return 0.0f;
}

void DriveButton::set(float v) {
    switch (input) {
        case DriveInput::Throttle:
            vehicle->SetThrottle(v);
            break;
        case DriveInput::Brake:
            vehicle->SetBrake(v);
            break;
        case DriveInput::Steering:
            vehicle->SetSteering(v);
            break;
        case DriveInput::Boost:
            vehicle->boost = v != 0.0f;
            break;
    }
}

void DriveButton::letGo() {
    pressed = false;
    // Only what this control set goes back: a second control or a key on the same input keeps it.
    if (vehicle && current() == written_) set(0.0f);
}

void DriveButton::update() {
    if (touched()) {
        pressed = true;
        set(value);
        // Read back instead of copying value, since what the vehicle holds can differ from it: a
        // boost value of 0.5 reads as 1, and comparing with 0.5 in letGo would leave boost on.
        written_ = current();
    } else if (pressed) {
        letGo();
    }
}

void DriveButton::onDisable() {
    // Updates stop while disabled, so a held input would otherwise stay set on the vehicle.
    if (pressed) letGo();
}

}  // namespace kits
