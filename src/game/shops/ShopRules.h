#pragma once
// Rules the shops share for values that come from scene data: prices, key names taken from scene
// objects, and binding run-time click handlers next to those bound in content.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/ui/Button.h"

namespace game {

// A price field left out of the scene reads as this, so that a missing price is told apart from a
// price of 0 and refused at load.
inline constexpr int32_t kPriceUnset = -1;

// What is wrong with a price read from a scene ("must be set", "must not be negative"), or nullopt.
std::optional<std::string> priceProblem(int32_t price);

// Prices are checked again at the moment of payment: a negative price (one set after the scene was
// loaded) logs one line naming `what` and is refused, so that no purchase ever adds to a balance.
bool refusedPrice(int32_t price, std::string_view what);

// What is wrong with a progress key name taken from scene data (an outfit item's unlock key, a
// drone's object name): empty, or a name that the game's own progress already uses (a fixed key
// such as "Cash" or a numbered family such as "Level3"), which scene data must never overwrite.
std::optional<std::string> sceneKeyProblem(std::string_view name);

// Adds `handler` as a further click handler of `button`, unless content already binds the
// operation `op` of `self` to it (without an argument): one click then runs the operation once.
void bindClick(platform::Button& button, const platform::Component& self, std::string_view op,
               std::function<void()> handler);

}  // namespace game
