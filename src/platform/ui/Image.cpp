/*
 * Registers the picture's fields and keeps the shown fraction in range on both write and read.
 */
#include "platform/ui/Image.h"

#include <cmath>

namespace platform {

namespace {
float clamp01(float v) {
    // NaN fails both comparisons below and would otherwise be returned unchanged.
    if (std::isnan(v)) return 0.0f;
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}
}  // namespace

void Image::reflect(Reflect<Image>& r) {
    r.inherit<Graphic>().field("sprite", &Image::sprite).field("fillAmount", &Image::fillAmount_);
}

float Image::fillAmount() const {
    // Clamped again because the registry is bound to the member itself, past the setter.
    return clamp01(fillAmount_);
}

void Image::setFillAmount(float amount) {
    fillAmount_ = clamp01(amount);
}

}  // namespace platform
