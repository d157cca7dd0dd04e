#pragma once
// Graphics quality: three levels, 0 "Low", 1 "Medium", 2 "High" (the level a world starts at).
// setQualityLevel with a level outside 0..2 changes nothing and writes one log line. The level
// belongs to the running world.
#include <string_view>

namespace platform {

class QualitySettings {
  public:
    static constexpr int kLevels = 3;
    static constexpr int kDefaultLevel = 2;

    static int qualityLevel();
    // applyExpensiveChanges: also apply changes that may stall a frame (the desktop front end
    // rebuilds its render targets); headless it is only recorded.
    static void setQualityLevel(int level, bool applyExpensiveChanges = true);
    static std::string_view levelName(int level);  // "" outside 0..2
};

}  // namespace platform
