#pragma once
// YieldToPanels: a piece of the mission's screen (a mission canvas with its clock and messages, the
// subtitles) that steps aside while a result panel is up. While any of `panels` is open, the panel
// group on the own object is hidden (alpha 0, no input); when none is open any more, the group gets
// back what it had. The group is the component's own, so what other components write to the
// labels and objects under it is left as it is.
#include <vector>

#include "game/flow/Menu.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/ui/CanvasGroup.h"

namespace game {

class YieldToPanels : public platform::Behaviour {
  public:
    std::vector<platform::Ref<Menu>> panels;

    static void reflect(platform::Reflect<YieldToPanels>& r);
    void lateUpdate() override;

  private:
    bool yielded_ = false;
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

}  // namespace game
