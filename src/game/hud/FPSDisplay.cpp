#include "game/hud/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Time.h"
#include "platform/render/Screen.h"
#include "platform/ui/Gui.h"

namespace game {

using namespace platform;

void FPSDisplay::reflect(Reflect<FPSDisplay>& r) {
    r.field("deltaTime", &FPSDisplay::deltaTime);
}

void FPSDisplay::update() {
    // A frozen frame (time scale 0) takes no time: the average, and so the reading, stays as it was.
    const float frame = Time::deltaTime();
    if (frame > 0.0f) deltaTime += (frame - deltaTime) * kWeight;
}

namespace {
// `value` with `decimals` decimals, halves rounded away from zero, in the current number format.
std::string fixed(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::round(value * scale) / scale);
    return buf;
}
}  // namespace

std::string FPSDisplay::reading(float deltaTime) {
    const double fps = deltaTime > 0.0f ? 1.0 / deltaTime : 0.0;
    return fixed(deltaTime * 1000.0, 1) + " ms (" + fixed(fps, 0) + " fps)";
}

void FPSDisplay::onGui(Gui& gui) {
    const int w = Screen::width();
    const int h = Screen::height();
    const Rect rect{0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h * 2 / 100)};
    GuiStyle style;
    style.alignment = TextAlign::UpperLeft;
    style.fontSize = h * 10 / 100;
    style.textColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    gui.label(rect, reading(deltaTime), style);
}

}  // namespace game
