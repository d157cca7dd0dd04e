#pragma once
// A seeded random source. The world owns one, seeded from the command line or the scenario, so a
// run is reproducible; game code uses the static Random facade.
#include <cstdint>

namespace platform {

class RandomSource {
  public:
    explicit RandomSource(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint64_t next();  // 64 random bits
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int32_t range(int32_t minInclusive, int32_t maxExclusive);
    // A float in [min, max] (the bounds swapped when given the wrong way round).
    float range(float min, float max);
    // A float in [0, 1].
    float value();
    // The generator's whole state (a recording keeps it and a replay puts it back).
    struct State {
        uint64_t s[4];
    };
    State state() const { return {{s_[0], s_[1], s_[2], s_[3]}}; }
    void setState(const State& st) {
        for (int i = 0; i < 4; ++i) s_[i] = st.s[i];
    }

  private:
    uint64_t s_[4];
};

class Random {
  public:
    static int32_t range(int32_t minInclusive, int32_t maxExclusive);
    static float range(float min, float max);
    static float value();
    static void setSeed(uint64_t seed);
};

}  // namespace platform
