/*
 * Checks screenshot requests and hands the accepted ones to the RenderService. Both
 * captureScreenshot and exists run the name through staysInDataFolder first, since the service
 * expects checked names.
 */
#include "platform/render/ScreenCapture.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/RenderService.h"
#include "platform/render/Screen.h"

namespace platform {

bool ScreenCapture::staysInDataFolder(const std::string& fileName) {
    if (fileName.empty() || fileName.front() == '/' || fileName.front() == '\\' || fileName.front() == '~')
        return false;
    if (fileName.size() > 1 && fileName[1] == ':') return false;  // a drive letter
    if (fileName.find('\0') != std::string::npos) return false;
    // Every part between separators must be a plain name.
    size_t start = 0;
    // The bound includes size() so that a trailing separator yields an empty last part: "shots/"
    // is refused, while "shots/a.png" passes as two parts. Empty or "." parts are tolerated before
    // the last one.
    while (start <= fileName.size()) {
        size_t end = fileName.find_first_of("/\\", start);
        if (end == std::string::npos) end = fileName.size();
        const std::string part = fileName.substr(start, end - start);
        if (part == ".." || (end == fileName.size() && (part.empty() || part == "."))) return false;
        start = end + 1;
    }
    return true;
}

bool ScreenCapture::captureScreenshot(const std::string& fileName, int superSize) {
    if (!staysInDataFolder(fileName)) {
        log("ScreenCapture: refused the file name \"" + fileName + "\": it must stay inside the data folder");
        return false;
    }
    // The picture must stay within kMaxPictureSide pixels a side (which also keeps its size in range).
    const int side = Runtime::current() ? std::max(1, std::max(Screen::width(), Screen::height())) : 1;
    // Dividing the limit avoids overflowing side * superSize. At 1280x720 the largest factor is
    // 32768 / 1280 = 25. The minimum side of 1 keeps the divisor above 0.
    if (superSize < 1 || superSize > kMaxPictureSide / side) {
        log("ScreenCapture: refused the super-size factor " + std::to_string(superSize) + " (1 to " +
            std::to_string(kMaxPictureSide / side) + " at this screen size)");
        return false;
    }
    RenderService* s = findService<RenderService>();
    // A missing service also returns false, but without a log line.
    if (!s) return false;
    s->requestCapture(fileName, superSize);
    return true;
}

bool ScreenCapture::exists(const std::string& fileName) {
    if (!staysInDataFolder(fileName)) return false;
    RenderService* s = findService<RenderService>();
    return s && s->captureExists(fileName);
}

}  // namespace platform
