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
    // Polled every frame: compared in place and copied only when it changed.
    const std::string_view rank = keys::Rank.view();
    if (!rank.empty() && RankText->text != rank) RankText->text.assign(rank);
}

}  // namespace game
