/*
 * Registers the terrain's fields and checks them as a set, so that a height field's resolution,
 * extents and sample count agree. An empty heights list means the endless plane and skips the
 * height-field checks.
 */
#include "platform/physics/TerrainCollider.h"

#include <cmath>

#include "platform/core/Checks.h"

namespace platform {

void TerrainCollider::reflect(Reflect<TerrainCollider>& r) {
    r.inherit<Collider>()
        .field("size", &TerrainCollider::size)
        .field("resolution", &TerrainCollider::resolution)
        .field("heights", &TerrainCollider::heights)
        .validate([](const TerrainCollider& t) -> std::optional<Invalid> {
            if (auto bad = checks::finite("center", t.center)) return bad;
            // A plane needs no samples, so the default resolution of 0 passes here.
            if (t.heights.empty()) return std::nullopt;
            // Reported under "size", the registered field, because "size.x" is only part of it.
            if (auto bad = checks::positive("size.x", t.size.x)) return Invalid{"size", bad->message};
            if (auto bad = checks::positive("size.z", t.size.z)) return Invalid{"size", bad->message};
            if (t.resolution < 2 || t.resolution > 4096)
                return Invalid{"resolution",
                               "must be 2 to 4096 for a height field, got " + std::to_string(t.resolution)};
            // The range check above rules out negative values, which would become huge as size_t.
            // Resolution 3 wants 9 samples.
            const size_t want = static_cast<size_t>(t.resolution) * static_cast<size_t>(t.resolution);
            if (t.heights.size() != want)
                return Invalid{"heights", "expected " + std::to_string(want) + " samples (resolution " +
                                              std::to_string(t.resolution) + " squared), got " +
                                              std::to_string(t.heights.size())};
            for (float h : t.heights)
                if (!std::isfinite(h)) return Invalid{"heights", "samples must be finite"};
            return std::nullopt;
        });
}

}  // namespace platform
