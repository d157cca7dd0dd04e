#pragma once
// The render service behind QualitySettings and ScreenCapture: the graphics quality level and
// screen capture requests. The headless backend records them; the desktop front end will draw
// and write the pictures.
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
};

}  // namespace platform
