/*
 * Mirrors the progress of a background scene load on a bar and a label. The base class does the
 * per-frame work and asks followed() for the load on each update, so a load that starts after the
 * display is picked up without any registration; the subclasses only name the static handle to
 * read.
 */
#include "game/flow/LoadingPercentage.h"

#include <cmath>

#include "game/flow/MenuManger.h"
#include "game/flow/TaptoContinue.h"
#include "game/flow/gamplaymanager.h"
#include "platform/ui/Image.h"

namespace game {

using namespace platform;

std::string loadingPercentText(float progress) {
    // In float, as the display computes it: 0.9 shows 90, 0.999 shows 99.
    const float percent = std::floor(progress * 100.0f);
    return std::to_string(static_cast<int>(percent)) + "%";
}

void LoadingDisplay::reflect(Reflect<LoadingDisplay>& r) {
    r.field("_MyText", &LoadingDisplay::_MyText);
}

void LoadingDisplay::start() {
    _MyText->text = "0%";
}

void LoadingDisplay::update() {
    const AsyncOperation* load = followed();
    if (!load) return;
    const float progress = load->progress();
    // Bar and label use one reading, so they agree: 0.456 fills 0.456 of the bar and shows 45%.
    requireComponent<Image>().setFillAmount(progress);
    _MyText->text = loadingPercentText(progress);
}

void LoadingPercentage::reflect(Reflect<LoadingPercentage>& r) {
    r.inherit<LoadingDisplay>();
}
const AsyncOperation* LoadingPercentage::followed() const {
    // The static keeps ownership; the caller borrows the pointer for one update() and does not
    // store it.
    return MenuManger::async2.get();
}

void LoadingPercentage1::reflect(Reflect<LoadingPercentage1>& r) {
    r.inherit<LoadingDisplay>();
}
const AsyncOperation* LoadingPercentage1::followed() const {
    return TaptoContinue::async1.get();
}

void LoadingPercentage2::reflect(Reflect<LoadingPercentage2>& r) {
    r.inherit<LoadingDisplay>();
}
const AsyncOperation* LoadingPercentage2::followed() const {
    return gamplaymanager::async1.get();
}

}  // namespace game
