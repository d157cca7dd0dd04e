/*
 * Passes the quality level to and from the RenderService and stores nothing itself. Without a
 * service, reads give the default level and valid writes are dropped silently.
 */
#include "platform/render/QualitySettings.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/render/RenderService.h"

namespace platform {

int QualitySettings::qualityLevel() {
    const RenderService* s = findService<RenderService>();
    return s ? s->qualityLevel() : kDefaultLevel;
}

void QualitySettings::setQualityLevel(int level, bool applyExpensiveChanges) {
    // Checked before the service lookup because the service expects a valid level.
    if (level < 0 || level >= kLevels) {
        log("QualitySettings: there is no quality level " + std::to_string(level) + " (0 to 2)");
        return;
    }
    if (RenderService* s = findService<RenderService>()) s->setQualityLevel(level, applyExpensiveChanges);
}

std::string_view QualitySettings::levelName(int level) {
    static constexpr std::string_view names[kLevels] = {"Low", "Medium", "High"};
    return level >= 0 && level < kLevels ? names[level] : std::string_view();
}

}  // namespace platform
