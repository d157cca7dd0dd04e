#pragma once
// LevelSelection: the mission list of the mission menu. Every entry up to "LevelsCleared" (which
// the list sets to 34 as it builds, so entries 0 to 34 are always open) gets a click handler that
// selects it; later entries show their lock. Selecting a mission stores its index, name and
// objective and shows them with its picture.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"

namespace game {

// One mission's entry in the list (a plain record, stored by value).
struct ButtonElements {
    platform::Ref<platform::GameObject> myBtn;
    platform::Ref<platform::GameObject> GraphicsImage;
    platform::Ref<platform::GameObject> LockTexture;
    std::string LevelName;
    std::string MissionObjective;

    static void reflect(platform::Reflect<ButtonElements>& r);
    bool operator==(const ButtonElements&) const = default;
};

class LevelSelection : public platform::Behaviour {
  public:
    // The value the list writes to "LevelsCleared" for every entry it builds.
    static constexpr int32_t kUnlockedUpTo = 34;

    platform::Ref<platform::Text> Level_Name;
    platform::Ref<platform::Text> Level_Objective;
    std::vector<ButtonElements> Buttons_Textures;

    static void reflect(platform::Reflect<LevelSelection>& r);

    void start() override;

    void MissionSelected(int32_t k);
    void InitializeStarsandTicks();

    // The stored "MissionSelected" as the menu reads it: a mission outside the list (an edited
    // save, a clear of the last mission) is the key's default, the first mission. The list shows
    // this one and Start plays it.
    int32_t listedMission() const;
};

}  // namespace game
