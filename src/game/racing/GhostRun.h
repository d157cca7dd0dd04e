#pragma once
// GhostRun: one recorded run of the player's car, as the racing game keeps its best runs: the
// car's pose at moments of game time from the start of the race scene, and the moment it crossed
// the finish. Its bytes (encode/decode) are the format of a ghost file, version 1, little-endian:
//
//   offset 0   8 bytes   "SLGHOST1"
//   offset 8   uint32    sample count n, 2 to kMaxSamples
//   offset 12  float32   finish: seconds from the start to the finish crossing, > 0
//   offset 16  n x 32 bytes, each: float32 time (seconds, increasing, the last <= finish + 1),
//              float32 x, y, z (position), float32 x, y, z, w (rotation, a unit quaternion)
//
// Nothing follows. Every float is finite. A file that breaks any of this is refused whole.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace game::racing {

struct GhostSample {
    float time = 0.0f;
    platform::Vector3 position;
    platform::Quaternion rotation = platform::Quaternion::identity();
};

struct GhostRun {
    static constexpr uint32_t kMaxSamples = 30000;  // 50 minutes at ten a second
    static constexpr size_t kHeaderBytes = 16;
    static constexpr size_t kSampleBytes = 32;

    float finish = 0.0f;
    std::vector<GhostSample> samples;

    std::string encode() const;
    // The run in `bytes`, or an empty run with `error` saying what is wrong and where.
    static GhostRun decode(std::string_view bytes, std::string& error);

    bool empty() const { return samples.empty(); }
    // The pose at `time`: that of the last sample at or before it (the first sample before the
    // first). Samples are taken whenever the car's pose changed, so this is the pose the car had at
    // that moment of the run, exactly as the player saw it.
    GhostSample at(float time) const;
};

}  // namespace game::racing
