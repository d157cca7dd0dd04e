#pragma once
// Store: the cash store's four buttons, each adding a fixed amount to "Cash". The amounts are one
// tenth of the numbers in the operation names.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class Store : public platform::Behaviour {
  public:
    static void reflect(platform::Reflect<Store>& r);

    void Cash_5000();
    void Cash_10000();
    void Cash_20000();
    void Cash_50000();
};

}  // namespace game
