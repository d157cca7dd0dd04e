/*
 * Expands a 64-bit seed into four state words that next() advances on each call; value() and both
 * range overloads draw through it, so an added or dropped draw changes what later calls return.
 */
#include "platform/core/Random.h"

#include <utility>

namespace platform {
namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void RandomSource::setSeed(uint64_t seed) {
    uint64_t x = seed;
    // splitmix advances x through its reference, so the four words differ even for seed 0.
    for (auto& s : s_) s = splitmix(x);
}

// xoshiro256**: fast, with a fixed, platform-independent sequence for a seed.
uint64_t RandomSource::next() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int32_t RandomSource::range(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened before subtracting: INT32_MIN to INT32_MAX spans 4294967295, which int32_t cannot
    // hold.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    // For a span of 6 the limit lies 3 below UINT64_MAX, so the top 4 values are redrawn.
    do r = next();
    while (r >= limit);
    return static_cast<int32_t>(minInclusive + static_cast<int64_t>(r % span));
}

float RandomSource::value() {
    // 24 random bits over [0, 1], both ends reachable.
    return static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float RandomSource::range(float min, float max) {
    if (max < min) std::swap(min, max);
    return min + (max - min) * value();
}

}  // namespace platform
