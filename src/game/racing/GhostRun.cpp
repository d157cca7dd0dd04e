/*
 * Packs a recorded run into the ghost file bytes, reads them back, and looks up the car's pose at
 * a moment. encode writes through putU32 and putF32, and decode mirrors it with getU32 and getF32
 * at the same offsets, so a change to the layout must be made on both sides. decode checks every
 * value before it hands out a run; the strict time order it enforces is what the binary search in
 * at depends on.
 */
#include "game/racing/GhostRun.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace game::racing {

using platform::Quaternion;
using platform::Vector3;

namespace {

constexpr char kMagic[8] = {'S', 'L', 'G', 'H', 'O', 'S', 'T', '1'};

void putU32(std::string& out, uint32_t v) {
    // The low byte goes out first whatever the host's byte order: 30000 (0x7530) becomes 30 75 00
    // 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
}
void putF32(std::string& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    putU32(out, v);
}
// Does no bounds check; decode proves the size before it calls this.
uint32_t getU32(std::string_view in, size_t at) {
    uint32_t v = 0;
    // Without the step through unsigned char, a byte of 0x80 or more would sign-extend where char
    // is signed and set all the higher bits.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}
float getF32(std::string_view in, size_t at) {
    const uint32_t v = getU32(in, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

}  // namespace

std::string GhostRun::encode() const {
    std::string out(kMagic, sizeof kMagic);
    out.reserve(kHeaderBytes + samples.size() * kSampleBytes);
    putU32(out, static_cast<uint32_t>(samples.size()));
    putF32(out, finish);
    for (const GhostSample& s : samples) {
        putF32(out, s.time);
        putF32(out, s.position.x), putF32(out, s.position.y), putF32(out, s.position.z);
        putF32(out, s.rotation.x), putF32(out, s.rotation.y), putF32(out, s.rotation.z),
            putF32(out, s.rotation.w);
    }
    return out;
}

GhostRun GhostRun::decode(std::string_view bytes, std::string& error) {
    GhostRun run;
    auto fail = [&](size_t at, const std::string& why) {
        error = "byte " + std::to_string(at) + ": " + why;
        return GhostRun{};
    };
    if (bytes.size() < kHeaderBytes) return fail(bytes.size(), "the file ends inside its header");
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return fail(0, "not a ghost run of version 1 (it must begin with SLGHOST1)");
    const uint32_t count = getU32(bytes, 8);
    // The count is bounded before it sizes anything, so a damaged one cannot ask for a huge
    // allocation.
    if (count < 2 || count > kMaxSamples)
        return fail(8,
                    "sample count " + std::to_string(count) + " outside 2 to " + std::to_string(kMaxSamples));
    if (bytes.size() != kHeaderBytes + size_t{count} * kSampleBytes)
        return fail(bytes.size(), "the file holds " + std::to_string(bytes.size()) + " bytes where " +
                                      std::to_string(count) + " samples need " +
                                      std::to_string(kHeaderBytes + size_t{count} * kSampleBytes));
    run.finish = getF32(bytes, 12);
    if (!std::isfinite(run.finish) || run.finish <= 0.0f) return fail(12, "the finish time must be above 0");
    run.samples.resize(count);
    // Lets the first sample sit at time 0 and still count as later than the last.
    float last = -INFINITY;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = kHeaderBytes + size_t{i} * kSampleBytes;
        float f[8];
        for (int k = 0; k < 8; ++k) {
            f[k] = getF32(bytes, at + 4 * k);
            if (!std::isfinite(f[k]))
                return fail(at + 4 * k, "sample " + std::to_string(i) + " is not a number");
        }
        if (f[0] < 0.0f || f[0] <= last || f[0] > run.finish + 1.0f)
            return fail(at, "sample " + std::to_string(i) + " is out of time order");
        // Compares the squared length, which needs no root; rounding from float storage stays well
        // inside the tolerance.
        const float len2 = f[4] * f[4] + f[5] * f[5] + f[6] * f[6] + f[7] * f[7];
        if (std::fabs(len2 - 1.0f) > 1e-3f)
            return fail(at + 16, "sample " + std::to_string(i) + " has no unit rotation");
        last = f[0];
        run.samples[i] = {f[0], Vector3{f[1], f[2], f[3]}, Quaternion{f[4], f[5], f[6], f[7]}};
    }
    error.clear();
    return run;
}

GhostSample GhostRun::at(float time) const {
    if (samples.empty()) return {};
    const auto next = std::upper_bound(samples.begin(), samples.end(), time,
                                       [](float t, const GhostSample& s) { return t < s.time; });
    // With samples at 0, 0.1 and 0.2, time 0.15 finds 0.2 and steps back to 0.1. Past the end it
    // gives the last sample, so the pose then stays put.
    return next == samples.begin() ? samples.front() : *(next - 1);
}

}  // namespace game::racing
