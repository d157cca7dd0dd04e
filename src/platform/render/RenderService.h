#pragma once
// The render service behind QualitySettings and ScreenCapture: the graphics quality level and
// screen capture requests. The headless backend records them; the desktop front end will draw
// and write the pictures.
#include <cstdint>
#include <string>

#include "platform/core/Service.h"

namespace platform {

class RenderService : public Service {
  public:
    virtual int qualityLevel() const = 0;
    virtual void setQualityLevel(int level, bool applyExpensiveChanges) = 0;  // level already checked
    // A picture of the frame, once drawn, to `fileName` (checked: relative, inside the data folder)
    // at `superSize` times the screen size.
    virtual void requestCapture(const std::string& fileName, int superSize) = 0;
    // Whether the screenshot folder already holds a picture named `fileName` (checked as above).
    // A service that cannot tell answers false.
    virtual bool captureExists(const std::string& fileName) const { return false; }

    // The crosshair's last reports (Reticle): the frame of the last aim and of the last hit, whether
    // that aim had a target locked, and the hits so far.
    struct ReticleReport {
        uint64_t aimFrame = UINT64_MAX;
        bool locked = false;
        uint64_t hitFrame = UINT64_MAX;
        int hits = 0;
    };
    ReticleReport& reticle() { return reticle_; }

  private:
    ReticleReport reticle_;
};

}  // namespace platform
