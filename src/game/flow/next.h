#pragma once
// next: the launch hop. One second after it starts it loads scene number 1 (the home screen of
// both games).
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class next : public platform::Behaviour {
  public:
    static void reflect(platform::Reflect<next>& r);

    void start() override;
    void loadnew();
};

}  // namespace game
