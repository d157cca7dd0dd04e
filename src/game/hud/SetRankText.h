#pragma once
// SetRankText: the HUD rank label. Shows "Rank" while it holds a text; while it is empty (or
// missing) the label keeps the text it has.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"

namespace game {

class SetRankText : public platform::Behaviour {
  public:
    platform::Ref<platform::Text> RankText;

    static void reflect(platform::Reflect<SetRankText>& r);

    void start() override;
    void update() override;
};

}  // namespace game
