#include "game/hud/takeScreenShot.h"

#include <limits>

#include "game/flow/ProgressKeys.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/render/ScreenCapture.h"

namespace game {

using namespace platform;

void takeScreenShot::reflect(Reflect<takeScreenShot>& r) {
    r.field("resolution", &takeScreenShot::resolution);
}

std::string takeScreenShot::fileName(const std::string& resolution, int32_t number) {
    return "ScreenShot-" + resolution + "-" + std::to_string(number) + ".png";
}

void takeScreenShot::update() {
    if (Input::getKeyDown(KeyCode::G) || Input::getKeyDown(KeyCode::F10)) {
        resolution = std::to_string(Screen::width()) + "X" + std::to_string(Screen::height());
        // The counter starts again at 0 after a cleared save: numbers whose picture is already in
        // the screenshot folder are passed over, so an earlier picture is never overwritten.
        int32_t number = keys::number.get();
        while (number < std::numeric_limits<int32_t>::max() &&
               ScreenCapture::exists(fileName(resolution, number)))
            ++number;
        ScreenCapture::captureScreenshot(fileName(resolution, number), kSuperSize);
        keys::number.set(number);
        keys::number.add(1);
    }
    if (Input::getKeyDown(KeyCode::R)) Time::setTimeScale(0.0f);
    if (Input::getKeyDown(KeyCode::T)) Time::setTimeScale(1.0f);
}

}  // namespace game
