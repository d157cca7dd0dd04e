#pragma once
// LossReason: the label of the lost panel that says why the run was lost. The component that raised
// the loss names its cause (GameManager::lossCause, such as "clock" or "runOver:Marco"); the label
// shows the text the scene gives for that cause, or for its kind (the part before ':') when the
// whole cause has no text of its own, and nothing while the run is not lost.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"

namespace game {

class LossReason : public platform::Behaviour {
  public:
    struct Reason {
        std::string cause;
        std::string text;
        static void reflect(platform::Reflect<Reason>& r);
        bool operator==(const Reason&) const = default;
    };
    std::vector<Reason> reasons;
    platform::Ref<platform::Text> label;

    static void reflect(platform::Reflect<LossReason>& r);
    void start() override;
    void update() override;

    // The text for `cause`: its own, else its kind's, else empty.
    std::string_view textFor(std::string_view cause) const;
};

}  // namespace game
