#pragma once
// What the racing game's components share: which race controller runs the race scene, the unlock
// of the level after the chosen one, designer arrays read by index, the countdown label and the
// freezing of a vehicle.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace game::racing {

// The race controller the racing menu chose for the race scene ("RaceController").
enum class RaceKind : int32_t { Level = 1, Track = 2 };

// The chosen controller. A store without a choice (the race scene started on its own) picks by
// "mode": the lap race and the free run are track races, everything else a level race.
RaceKind chosenRace();
void chooseRace(RaceKind kind);

// Stores 1 in "Level" + ("level" + 1); the sum saturates, so a corrupt "level" never wraps.
void unlockNextLevel();

// Element `index` of a designer array, or nullptr with one log line naming `what` when the index
// lies outside the array or the element is empty.
template <class T>
T* element(const std::vector<platform::Ref<T>>& array, int64_t index, const char* what) {
    if (index < 0 || index >= static_cast<int64_t>(array.size()) || !array[static_cast<size_t>(index)]) {
        platform::log(std::string(what) + ": no element " + std::to_string(index) + " (array of " +
                      std::to_string(array.size()) + ")");
        return nullptr;
    }
    return array[static_cast<size_t>(index)].get();
}

// The countdown label: "1" turns it yellow, "Go!!!" green; it shows the text.
void showCountdown(platform::Text& label, const std::string& text);

// Holds a vehicle in place (a kinematic body and its driving component switched off) or lets it
// go again.
void holdVehicle(platform::GameObject& vehicle, bool hold);

// The race screen's pause: the pause panel over hidden controls, time and sound stopped; or back.
void pauseRace(platform::GameObject& pausePanel, platform::GameObject& controls, bool paused);

// Leaves the race for `scene` at once, pausing the listener on the way out.
void leaveRace(const std::string& scene);

// A whole number with at least two digits ("05", "75", "120").
std::string twoDigits(int64_t n);

}  // namespace game::racing
