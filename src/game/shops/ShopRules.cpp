/*
 * Checks prices and key names taken from scenes, at load and again at payment, and keeps a click
 * from being bound twice.
 */
#include "game/shops/ShopRules.h"

#include "game/flow/ProgressKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace game {

std::optional<std::string> priceProblem(int32_t price) {
    // Comes before the sign test, as the unset mark is -1 and would otherwise be reported as a
    // negative price.
    if (price == kPriceUnset) return "must be set";
    if (price < 0) return "must not be negative (" + std::to_string(price) + ")";
    return std::nullopt;
}

bool refusedPrice(int32_t price, std::string_view what) {
    if (price >= 0) return false;
    platform::log(std::string(what) + ": refused the negative price " + std::to_string(price));
    return true;
}

std::optional<std::string> sceneKeyProblem(std::string_view name) {
    if (name.empty()) return "must not be empty";
    if (const KeyInfo* k = describeKey(name))
        return "\"" + std::string(name) + "\" is a progress key of the game (" + k->name + ")";
    return std::nullopt;
}

void bindClick(platform::Button& button, const platform::Component& self, std::string_view op,
               std::function<void()> handler) {
    // The test of c.op guards the reads of its name and arity, since a call may carry no
    // operation.
    for (const platform::BoundCall& c : button.onClick.calls)
        if (c.target.get() == &self && c.op && c.op->name == op && c.op->arity == 0) return;
    button.onClick.addListener(std::move(handler));
}

}  // namespace game
