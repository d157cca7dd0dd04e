/*
 * Registers the two fields that Image and Text inherit, and looks up the element's rectangle on
 * each call.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/RectTransform.h"

namespace platform {

void Graphic::reflect(Reflect<Graphic>& r) {
    r.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

RectTransform* Graphic::rectTransform() const {
    return RectTransform::of(gameObject());
}

}  // namespace platform
