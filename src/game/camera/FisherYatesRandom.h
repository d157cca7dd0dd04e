#pragma once
// FisherYatesRandom: a shuffle bag of indices. Each cycle hands out every index of 0..len-1 once,
// in an order shuffled at the start of the cycle; a cycle does not start with the value the
// previous one ended on (up to ten shuffles are tried).
#include <cstdint>
#include <vector>

#include "platform/core/Registry.h"

namespace game {

struct FisherYatesRandom {
    std::vector<int32_t> randomIndices;
    int32_t randomIndex = 0;
    int32_t prevValue = -1;

    static void reflect(platform::Reflect<FisherYatesRandom>& r);
    bool operator==(const FisherYatesRandom&) const = default;

    // The next index in 0..len-1 (0 for a len below 2).
    int32_t Next(int32_t len);

  private:
    void shuffle();
};

}  // namespace game
