#pragma once
// The racing game's configured texts: its title and store page (shared and rated) and the maker's
// developer page.
#include "game/flow/OutsideLinks.h"

namespace game::racing::links {

inline constexpr const char* kTitle = "Streetline Racing";
inline constexpr const char* kStorePage =
    "https://play.streetline-game.example/store/apps/details?id=streetline.racing";
inline constexpr const char* kDeveloperPage = game::links::kMoreApps;

}  // namespace game::racing::links
