/*
 * Deals indices out of a shuffled list that is kept between calls. Next rebuilds the list when len
 * changes, shuffles it whenever the position is back at 0, then reads one entry and steps on;
 * prevValue carries the last result into the next cycle.
 */
#include "game/camera/FisherYatesRandom.h"

#include <numeric>
#include <utility>

#include "platform/core/Random.h"

namespace game {

using namespace platform;

void FisherYatesRandom::reflect(Reflect<FisherYatesRandom>& r) {
    r.field("randomIndices", &FisherYatesRandom::randomIndices)
        .field("randomIndex", &FisherYatesRandom::randomIndex)
        .field("prevValue", &FisherYatesRandom::prevValue);
}

void FisherYatesRandom::shuffle() {
    const int32_t len = static_cast<int32_t>(randomIndices.size());
    for (int32_t i = 0; i < len - 1; ++i) {
        // Drawing from i up leaves the places already filled alone; j is used as an index, so it
        // must stay below len.
        const int32_t j = Random::range(i, len);
        if (j != i) std::swap(randomIndices[static_cast<size_t>(i)], randomIndices[static_cast<size_t>(j)]);
    }
}

int32_t FisherYatesRandom::Next(int32_t len) {
    if (len < 2) return 0;
    if (randomIndices.size() != static_cast<size_t>(len)) {
        randomIndices.resize(static_cast<size_t>(len));
        std::iota(randomIndices.begin(), randomIndices.end(), 0);
        // A new number of clips starts a new cycle: a kept position could lie beyond the new list.
        randomIndex = 0;
    }
    if (randomIndex < 0 || randomIndex >= len) randomIndex = 0;
    if (randomIndex == 0) {
        for (int shuffles = 0; shuffles < 10; ++shuffles) {
            shuffle();
            if (randomIndices.front() != prevValue) break;
        }
    }
    const int32_t v = randomIndices[static_cast<size_t>(randomIndex)];
    // With len 3 the positions run 0, 1, 2 and back to 0, which makes the next call shuffle.
    randomIndex = randomIndex + 1 == len ? 0 : randomIndex + 1;
    prevValue = v;
    return v;
}

}  // namespace game
