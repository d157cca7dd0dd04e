#pragma once
// RaceGhosts: where the racing game keeps the best paid run of each race, so that the next run of
// that race can show it as a ghost car. A run is an opaque block of bytes kept under the race's
// name (letters, digits, '-' and '_', at most 64 bytes; see isRaceName). The installed game keeps
// each in its data folder (ghosts/<race>.ghost); a headless run keeps them in memory for the
// world's life, so a scenario that races twice sees its first run. `shown` is the player's
// setting: ghost cars on (the default) or off.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Service.h"

namespace platform {

class RaceGhosts : public Service {
  public:
    // The largest run kept, in bytes (a run read or written beyond it is refused).
    static constexpr size_t kMaxBytes = 1 << 20;

    virtual bool shown() const = 0;
    // The kept run of `race`, or an empty string when there is none (or it cannot be read).
    virtual std::string read(std::string_view race) const = 0;
    // Keeps `bytes` as the run of `race`, replacing the one before; false (logged) when it
    // cannot be kept.
    virtual bool write(std::string_view race, std::string_view bytes) = 0;

    static bool isRaceName(std::string_view race) {
        if (race.empty() || race.size() > 64) return false;
        for (char c : race) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '_';
            if (!ok) return false;
        }
        return true;
    }
};

}  // namespace platform
