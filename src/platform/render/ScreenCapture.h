#pragma once
// Screen capture: captureScreenshot(fileName, superSize) asks for a picture of the current frame,
// once it has been drawn, written as a PNG to `fileName` in the game's data folder (a bare name
// lands directly in it; sub-folders are allowed) at `superSize` times the screen resolution in
// each direction. A name that is empty, absolute, or has a ".." part (it would leave the data
// folder), or a superSize below 1 or one that would make the picture wider or taller than
// kMaxPictureSide pixels, is refused with one log line; the call returns whether the request was
// taken. Headless, requests are recorded; the desktop front end writes the file.
//
// exists(fileName) tells whether the screenshot folder already holds a picture of that name
// (headless: whether this world already asked for one), so that callers can pick a free name.
#include <string>

namespace platform {

class ScreenCapture {
  public:
    static constexpr int kMaxPictureSide = 32768;
    static bool captureScreenshot(const std::string& fileName, int superSize = 1);
    static bool exists(const std::string& fileName);
    // Whether `fileName` names a file inside the data folder (the check above).
    static bool staysInDataFolder(const std::string& fileName);
};

}  // namespace platform
