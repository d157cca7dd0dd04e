/*
 * Works out a canvas's scale and size from the screen and registers the canvas with the UI service
 * while it is enabled. size() depends on effectiveScale(), which depends on isRootCanvas();
 * nothing is cached, so a change of screen, scaler or parent takes effect on the next call.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Checks.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiRole.h"
#include "platform/ui/UiService.h"

namespace platform {

void Canvas::reflect(Reflect<Canvas>& r) {
    r.field("sortingOrder", &Canvas::sortingOrder)
        .field("scaleFactor", &Canvas::scaleFactor)
        .validate([](const Canvas& c) -> std::optional<Invalid> {
            return checks::positive("scaleFactor", c.scaleFactor);
        });
}

Canvas* Canvas::of(const GameObject& object) {
    return ui_role::first<Canvas>(object, ui_role::kCanvas);
}

bool Canvas::isRootCanvas() const {
    for (const Transform* t = gameObject().transform().parent(); t; t = t->parent())
        if (of(t->gameObject())) return false;
    return true;
}

namespace {
Vector2 screenSize() {
    const Runtime* r = Runtime::current();
    return r ? Vector2{static_cast<float>(r->screenWidth()), static_cast<float>(r->screenHeight())}
             : Vector2{1280.0f, 720.0f};
}
}  // namespace

float Canvas::effectiveScale() const {
    if (const CanvasScaler* s = isRootCanvas() ? CanvasScaler::of(gameObject()) : nullptr)
        return s->scaleFor(screenSize());
    return scaleFactor > 0.0f && std::isfinite(scaleFactor) ? scaleFactor : 1.0f;
}

Vector2 Canvas::size() const {
    // A 1920x1080 screen at scale 1.5 gives 1280x720; the root layout writes 1.5 as the
    // Transform's scale, so the rect covers the full screen again.
    return screenSize() / effectiveScale();
}

void Canvas::awake() {
    if (!RectTransform::of(gameObject())) gameObject().addComponent<RectTransform>();
}

void Canvas::onEnable() {
    // Laid out before it is handed to the service, so the elements already have positions when it
    // is added.
    if (RectTransform* r = RectTransform::of(gameObject())) r->layoutNow();
    if (auto* ui = findService<UiService>()) ui->addCanvas(*this);
}

void Canvas::onDisable() {
    if (auto* ui = findService<UiService>()) ui->removeCanvas(*this);
}

}  // namespace platform
