#pragma once
// Graphic: the part Image and Text share. `color` tints it (the alpha it is drawn with is
// color.a times the combined CanvasGroup alpha); while it is enabled on an active object with
// raycastTarget set, it takes pointer input over its rect: it blocks what lies below it and passes
// clicks to the nearest enabled Button on its object or above.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/math/Color.h"

namespace platform {

class RectTransform;

class Graphic : public Behaviour {
  public:
    Color color = Color::white();
    bool raycastTarget = true;

    // The element's rect (nullptr when the object has none: then it is neither drawn nor hit).
    RectTransform* rectTransform() const;

    static void reflect(Reflect<Graphic>& r);

  protected:
    Graphic() = default;
};

}  // namespace platform
