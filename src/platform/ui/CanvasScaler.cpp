/*
 * Turns a screen size into a canvas scale. of() finds the enabled scaler on an object, and
 * scaleFor() computes from its fields without storing a result. scaleFor() keeps its own checks
 * and falls back to 1, so it does not depend on validation having run.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Checks.h"
#include "platform/core/GameObject.h"

namespace platform {

void CanvasScaler::reflect(Reflect<CanvasScaler>& r) {
    r.field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .field("scaleFactor", &CanvasScaler::scaleFactor)
        .field("referenceResolution", &CanvasScaler::referenceResolution)
        .field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .validate([](const CanvasScaler& s) -> std::optional<Invalid> {
            // Written as a negated range so that NaN, which fails both comparisons, is rejected
            // too.
            if (!(s.matchWidthOrHeight >= 0.0f && s.matchWidthOrHeight <= 1.0f))
                return Invalid{"matchWidthOrHeight",
                               "must be from 0 to 1, got " + checks::show(s.matchWidthOrHeight)};
            return checks::first(checks::positive("scaleFactor", s.scaleFactor),
                                 checks::positive("referenceResolution.x", s.referenceResolution.x),
                                 checks::positive("referenceResolution.y", s.referenceResolution.y));
        });
}

const CanvasScaler* CanvasScaler::of(const GameObject& object) {
    // A pointer compare against the registered type; a dynamic cast until it is registered.
    static const TypeInfo* info = nullptr;
    if (!info) info = Registry::instance().find(typeid(CanvasScaler));
    for (Component* c : object.components()) {
        const CanvasScaler* s = info ? (&c->type() == info ? static_cast<CanvasScaler*>(c) : nullptr)
                                     : dynamic_cast<CanvasScaler*>(c);
        // The first scaler decides: if it is disabled, a second one on the same object is not
        // considered.
        if (s) return s->enabled() ? s : nullptr;
    }
    return nullptr;
}

float CanvasScaler::scaleFor(Vector2 screen) const {
    auto usable = [](double k) { return std::isfinite(k) && k > 0.0 ? static_cast<float>(k) : 1.0f; };
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return usable(scaleFactor);
    if (!(screen.x > 0.0f && screen.y > 0.0f)) return 1.0f;
    const double w = static_cast<double>(screen.x) / referenceResolution.x;
    const double h = static_cast<double>(screen.y) / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return usable(std::min(w, h));
        case ScreenMatchMode::Shrink:
            return usable(std::max(w, h));
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // The same ratio both ways (the reference's aspect) is that ratio, exactly.
    if (w == h) return usable(w);
    const double m = std::clamp(static_cast<double>(matchWidthOrHeight), 0.0, 1.0);
    // Blending exponents makes opposite ratios cancel: a 640x1440 screen against 1280x720 gives w
    // 0.5 and h 2, so at m 0.5 the exponent is -0.5 + 0.5 = 0 and the scale 1, where a plain
    // average would give 1.25.
    return usable(std::exp2(std::log2(w) * (1.0 - m) + std::log2(h) * m));
}

}  // namespace platform
