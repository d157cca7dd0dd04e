/*
 * Turns SDL events into the input state the game reads once a frame. bind() maps each keyboard or
 * mouse input to the game keys it presses; handle() follows those presses as events arrive, and
 * poll() hands over what gathered since the last poll and clears it. A frame's events must
 * therefore be handled before its poll. The left mouse button is either a pointer with a touch or
 * a bound key, depending on whether Aim is held. takeUse() drains a separate record of keys and
 * axes used, which poll() doesn't clear.
 */
#include "desktop/DesktopInput.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace desktop {

using platform::KeyCode;

namespace {
// The keyboard key a game key has of its own.
std::string ownKeyName(KeyCode k) {
    // These spellings are SDL's, because bind() turns the names back into codes through SDL. A
    // name SDL doesn't know leaves the game key without that default.
    switch (k) {
        case KeyCode::UpArrow:
            return "Up";
        case KeyCode::DownArrow:
            return "Down";
        case KeyCode::LeftArrow:
            return "Left";
        case KeyCode::RightArrow:
            return "Right";
        case KeyCode::LeftShift:
            return "Left Shift";
        case KeyCode::RightShift:
            return "Right Shift";
        case KeyCode::LeftControl:
            return "Left Ctrl";
        case KeyCode::RightControl:
            return "Right Ctrl";
        default:
            break;
    }
    const int i = static_cast<int>(k);
    // Relies on the ten digits being consecutive in the enum: Alpha7 is 7 past Alpha0 and gives
    // "7".
    if (i >= static_cast<int>(KeyCode::Alpha0) && i <= static_cast<int>(KeyCode::Alpha9))
        return std::string(1, static_cast<char>('0' + i - static_cast<int>(KeyCode::Alpha0)));
    return std::string(platform::keyName(k));
}

// Mouse inputs share the keycode type with keyboard keys, so one binding map holds both. The table
// serves both directions, name to code and back.
constexpr std::pair<SDL_Keycode, const char*> kMouseNames[] = {
    {DesktopInput::kMouseLeft, "Mouse Left"},     {DesktopInput::kMouseRight, "Mouse Right"},
    {DesktopInput::kMouseMiddle, "Mouse Middle"}, {DesktopInput::kWheelUp, "Wheel Up"},
    {DesktopInput::kWheelDown, "Wheel Down"},
};
}  // namespace

// Inputs may repeat between game keys: Left Ctrl presses both Aim and LeftControl, and "1" presses
// both Alpha1 and Gun1. Reload takes the keyboard's R, so the game key R sits on F6.
std::vector<std::string> defaultKeyNames(KeyCode k) {
    switch (k) {
        case KeyCode::Aim:
            return {"Mouse Right", "Left Ctrl"};
        case KeyCode::LeftControl:
            return {"Left Ctrl", "Mouse Right"};
        case KeyCode::Fire:
            return {"Mouse Left"};
        case KeyCode::Reload:
            return {"R"};
        case KeyCode::R:
            return {"F6"};
        case KeyCode::T:
            return {"F7"};
        case KeyCode::Gun1:
        case KeyCode::Gun2:
        case KeyCode::Gun3:
        case KeyCode::Gun4:
            // Gun3 is 2 past Gun1, so '1' + 2 gives "3"; the four must stay consecutive.
            return {std::string(
                1, static_cast<char>('1' + static_cast<int>(k) - static_cast<int>(KeyCode::Gun1)))};
        case KeyCode::NextGun:
            return {"Wheel Down"};
        case KeyCode::PreviousGun:
            return {"Wheel Up"};
        default:
            return {ownKeyName(k)};
    }
}

// Mouse names must match exactly. Other names go to SDL, which answers SDLK_UNKNOWN when it has no
// such key.
SDL_Keycode DesktopInput::inputFromName(const std::string& name) {
    for (const auto& [code, n] : kMouseNames)
        if (name == n) return code;
    return SDL_GetKeyFromName(name.c_str());
}

std::string DesktopInput::inputName(SDL_Keycode code) {
    for (const auto& [c, n] : kMouseNames)
        if (c == code) return n;
    return SDL_GetKeyName(code);
}

// Replaces the whole map. A bad name is reported and skipped, and the remaining bindings still
// apply.
std::vector<std::string> DesktopInput::bind(const std::map<std::string, std::vector<std::string>>& bindings) {
    std::vector<std::string> problems;
    bindings_.clear();
    std::map<KeyCode, std::vector<SDL_Keycode>> chosen;
    for (const auto& [game, keys] : bindings) {
        auto k = platform::keyFromName(game);
        if (!k || *k == KeyCode::None) {
            problems.push_back("no game key \"" + game + "\"");
            continue;
        }
        for (const std::string& name : keys) {
            const SDL_Keycode sdl = inputFromName(name);
            if (sdl == SDLK_UNKNOWN)
                problems.push_back("no keyboard key \"" + name + "\" (for " + game + ")");
            else
                chosen[*k].push_back(sdl);
        }
    }
    // All chosen inputs are gathered before any default is given, so the order of game keys
    // doesn't matter. If Fire is given "R", Fire loses its default Mouse Left, and Reload, whose
    // only default is "R", is left with no input.
    std::set<SDL_Keycode> taken;
    for (const auto& [k, keys] : chosen) taken.insert(keys.begin(), keys.end());
    for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i) {
        const auto k = static_cast<KeyCode>(i);
        auto it = chosen.find(k);
        // An empty list, or one with only unknown names, lands in the defaults below, so it can't
        // unbind a game key.
        if (it != chosen.end() && !it->second.empty()) {
            for (SDL_Keycode s : it->second) bindings_[s].push_back(k);
            continue;
        }
        // An input given to another game key does not also press this one by default.
        for (const std::string& name : defaultKeyNames(k)) {
            const SDL_Keycode s = inputFromName(name);
            if (s != SDLK_UNKNOWN && !taken.count(s)) bindings_[s].push_back(k);
        }
    }
    return problems;
}

std::vector<std::string> DesktopInput::keysOf(KeyCode key) const {
    std::vector<std::string> out;
    for (const auto& [s, ks] : bindings_)
        if (std::find(ks.begin(), ks.end(), key) != ks.end()) out.push_back(inputName(s));
    return out;
}

bool DesktopInput::held(KeyCode key) const {
    return std::find(held_.begin(), held_.end(), key) != held_.end();
}

void DesktopInput::input(SDL_Keycode code, bool down) {
    auto it = bindings_.find(code);
    if (it == bindings_.end()) return;
    for (KeyCode k : it->second) down ? keyDown(k) : keyUp(k);
}

void DesktopInput::keyDown(KeyCode k) {
    // Several inputs can press one game key; a second press while it is held adds no second down
    // edge.
    if (std::find(held_.begin(), held_.end(), k) != held_.end()) return;
    held_.push_back(k);
    down_.push_back(k);
    use_.keys.push_back(k);
}

DesktopInput::Use DesktopInput::takeUse() {
    Use u = std::move(use_);
    use_ = {};
    return u;
}

void DesktopInput::keyUp(KeyCode k) {
    auto it = std::find(held_.begin(), held_.end(), k);
    // Presses aren't counted per input: the first release ends the key, and a later one finds
    // nothing to release.
    if (it == held_.end()) return;
    held_.erase(it);
    up_.push_back(k);
}

platform::Vector2 DesktopInput::toScreen(int x, int y) const {
    // SDL counts y down from the top, the game up from the bottom. With height 1440 and scale 2, y
    // = 100 becomes 1440 - 200 = 1240.
    return {x * scaleX_, static_cast<float>(height_) - y * scaleY_};
}

namespace {
// Pad buttons go straight to game keys, so bind() doesn't change them. The left shoulder presses
// LeftControl and Aim together, like the default keyboard and mouse inputs.
std::vector<KeyCode> padKeys(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return {KeyCode::Space};
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
        case SDL_CONTROLLER_BUTTON_START:
            return {KeyCode::Escape};
        case SDL_CONTROLLER_BUTTON_X:
            return {KeyCode::F};
        case SDL_CONTROLLER_BUTTON_Y:
            return {KeyCode::E};
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return {KeyCode::LeftControl, KeyCode::Aim};
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return {KeyCode::LeftShift};
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return {KeyCode::Reload};
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return {KeyCode::NextGun};
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return {KeyCode::UpArrow};
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return {KeyCode::DownArrow};
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return {KeyCode::LeftArrow};
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return {KeyCode::RightArrow};
        default:
            return {};
    }
}
// A trigger counts as pressed from half way down.
constexpr Sint16 kTriggerDown = 16384;
}  // namespace

void DesktopInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (!e.key.repeat) input(e.key.keysym.sym, e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // The role is chosen at the press and kept in leftAsKeys_ until the release. If Aim is
            // let go in between, the release still goes to the bound keys and no pointer release
            // appears.
            if (e.button.button == SDL_BUTTON_LEFT && !leftHeld_ && !leftAsKeys_) {
                if (held(KeyCode::Aim) && bindings_.count(kMouseLeft)) {
                    leftAsKeys_ = true;
                    input(kMouseLeft, true);
                } else {
                    leftHeld_ = leftDown_ = true;
                    pointer_ = lastTouch_ = toScreen(e.button.x, e.button.y);
                }
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                // Kept apart from the bindings, so dragging with the right button looks around
                // whatever it is bound to.
                rightHeld_ = true;
                input(kMouseRight, true);
            } else if (e.button.button == SDL_BUTTON_MIDDLE) {
                input(kMouseMiddle, true);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && leftAsKeys_) {
                leftAsKeys_ = false;
                input(kMouseLeft, false);
            } else if (e.button.button == SDL_BUTTON_LEFT && leftHeld_) {
                leftHeld_ = false;
                leftUp_ = true;
                pointer_ = toScreen(e.button.x, e.button.y);
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                rightHeld_ = false;
                input(kMouseRight, false);
            } else if (e.button.button == SDL_BUTTON_MIDDLE) {
                input(kMouseMiddle, false);
            }
            break;
        case SDL_MOUSEWHEEL: {
            const int notch = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (notch == 0) break;
            // A wheel has no release of its own, so both edges are sent at once and poll() shows
            // the key held for one frame. An event of several notches counts as one press.
            input(notch > 0 ? kWheelUp : kWheelDown, true);
            input(notch > 0 ? kWheelUp : kWheelDown, false);
            break;
        }
        case SDL_MOUSEMOTION:
            pointer_ = toScreen(e.motion.x, e.motion.y);
            if (leftHeld_) touchMoved_ = true;
            if (rightHeld_ || cursorLocked_ || held(KeyCode::Aim)) {
                // Motion adds up over the frame's events. At scale and sensitivity 1, a move of 20
                // right and 20 down adds 2 to lookX_ and takes 2 from lookY_.
                lookX_ += 0.1f * e.motion.xrel * scaleX_ * lookSensitivity_;
                lookY_ -= 0.1f * e.motion.yrel * scaleY_ * lookSensitivity_;
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (!pad_) pad_ = SDL_GameControllerOpen(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // On removal SDL gives an instance id, whereas the added event carries a device index,
            // hence the different lookup.
            if (pad_ && SDL_GameControllerFromInstanceID(e.cdevice.which) == pad_) {
                SDL_GameControllerClose(pad_);
                pad_ = nullptr;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            for (KeyCode k : padKeys(e.cbutton.button))
                e.type == SDL_CONTROLLERBUTTONDOWN ? keyDown(k) : keyUp(k);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            const bool left = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT;
            if (!left && e.caxis.axis != SDL_CONTROLLER_AXIS_TRIGGERRIGHT) break;
            bool& was = left ? leftTrigger_ : rightTrigger_;
            const bool now = e.caxis.value >= kTriggerDown;
            // Only crossing the threshold counts: 10000 to 20000 presses, 20000 to 30000 does
            // nothing, and back to 12000 releases.
            if (now == was) break;
            was = now;
            for (KeyCode k : left ? std::vector<KeyCode>{KeyCode::Aim, KeyCode::LeftControl}
                                  : std::vector<KeyCode>{KeyCode::Fire})
                now ? keyDown(k) : keyUp(k);
            break;
        }
        default:
            break;
    }
}

void DesktopInput::releaseAll() {
    // Loops over a copy, since keyUp() erases from held_.
    for (KeyCode k : std::vector<KeyCode>(held_)) keyUp(k);
    if (leftHeld_) {
        leftHeld_ = false;
        leftUp_ = true;
    }
    // With the flags cleared, a late left button release is ignored, and a trigger still pulled
    // presses again at its next axis event.
    rightHeld_ = leftAsKeys_ = leftTrigger_ = rightTrigger_ = false;
}

void DesktopInput::poll(platform::InputState& state) {
    state.keysDown = down_;
    state.keysUp = up_;
    state.keysHeld = held_;
    // A key that went down and up within the frame is seen held once.
    for (KeyCode k : down_)
        if (std::find(state.keysHeld.begin(), state.keysHeld.end(), k) == state.keysHeld.end())
            state.keysHeld.push_back(k);
    down_.clear();
    up_.clear();

    state.touches.clear();
    // A click that went down and up within one frame begins now and ends in the next frame.
    const bool tapOnly = leftDown_ && !leftHeld_;
    state.pointer = pointer_;
    state.pointerDown = leftDown_;
    state.pointerUp = leftUp_ && !tapOnly;
    state.pointerHeld = leftHeld_ || leftDown_;
    if (leftDown_ || leftHeld_ || leftUp_) {
        platform::Touch t;
        t.fingerId = 0;
        t.position = pointer_;
        // A new touch starts with no movement; later ones report the distance since the last poll
        // that had a touch.
        t.deltaPosition = leftDown_ ? platform::Vector2{} : pointer_ - lastTouch_;
        t.phase = leftDown_     ? platform::TouchPhase::Began
                  : !leftHeld_  ? platform::TouchPhase::Ended
                  : touchMoved_ ? platform::TouchPhase::Moved
                                : platform::TouchPhase::Stationary;
        state.touches.push_back(t);
        lastTouch_ = pointer_;
    }
    leftDown_ = touchMoved_ = false;
    // For a click within one frame, this poll reports Began and keeps leftUp_ set. The next poll
    // then finds only leftUp_ and reports Ended.
    leftUp_ = tapOnly;

    auto stick = [this](SDL_GameControllerAxis a) {
        if (!pad_) return 0.0f;
        // Small deflections count as rest: 6000 is about 0.18 and gives 0. The clamp is for
        // -32768, which lands just below -1.
        const float v = SDL_GameControllerGetAxis(pad_, a) / 32767.0f;
        return std::abs(v) < 0.2f ? 0.0f : std::clamp(v, -1.0f, 1.0f);
    };
    using platform::InputAxis;
    state.axes[static_cast<int>(InputAxis::Horizontal)] = stick(SDL_CONTROLLER_AXIS_LEFTX);
    // SDL's stick y grows downwards, so it is negated to make up positive.
    state.axes[static_cast<int>(InputAxis::Vertical)] = -stick(SDL_CONTROLLER_AXIS_LEFTY);
    for (auto [axis, pad] : {std::pair{InputAxis::Horizontal, SDL_CONTROLLER_AXIS_LEFTX},
                             std::pair{InputAxis::Vertical, SDL_CONTROLLER_AXIS_LEFTY},
                             std::pair{InputAxis::LookX, SDL_CONTROLLER_AXIS_RIGHTX},
                             std::pair{InputAxis::LookY, SDL_CONTROLLER_AXIS_RIGHTY}})
        if (stick(pad) != 0.0f) use_.axes.push_back(axis);
    state.axes[static_cast<int>(InputAxis::LookX)] =
        lookX_ + stick(SDL_CONTROLLER_AXIS_RIGHTX) * lookSensitivity_;
    state.axes[static_cast<int>(InputAxis::LookY)] =
        lookY_ - stick(SDL_CONTROLLER_AXIS_RIGHTY) * lookSensitivity_;
    // Mouse movement is spent once per poll, while a stick is read afresh and keeps turning as
    // long as it is tilted.
    lookX_ = lookY_ = 0;
}

}  // namespace desktop
