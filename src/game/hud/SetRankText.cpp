/*
 * Copies the stored rank to the object's own Text, which start must find first.
 */
#include "game/hud/SetRankText.h"

#include "game/flow/ProgressKeys.h"

namespace game {

using namespace platform;

void SetRankText::reflect(Reflect<SetRankText>& r) {
    r.field("RankText", &SetRankText::RankText);
}

void SetRankText::start() {
    RankText = getComponent<Text>();
}

void SetRankText::update() {
    // One local copy serves both the test and the label, so they cannot differ.
    std::string rank = keys::Rank.get();
    if (!rank.empty()) RankText->text = std::move(rank);
}

}  // namespace game
