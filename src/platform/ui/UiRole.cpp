/*
 * Tests a component against six UI classes and stores the resulting bits on its type, where of()
 * finds them on later calls.
 */
#include "platform/ui/UiRole.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui_role {

uint32_t learn(const Component& c) {
    const Component* p = &c;
    // Starting from kKnown keeps the result nonzero, because of() takes zero as not yet learned. A
    // Text ends as kKnown | kGraphic, 0x80000001.
    uint32_t role = kKnown;
    if (dynamic_cast<const Graphic*>(p)) role |= kGraphic;
    if (dynamic_cast<const Button*>(p)) role |= kButton;
    if (dynamic_cast<const CanvasGroup*>(p)) role |= kGroup;
    if (dynamic_cast<const Mask*>(p)) role |= kMask;
    if (dynamic_cast<const Canvas*>(p)) role |= kCanvas;
    if (dynamic_cast<const RectTransform*>(p)) role |= kRect;
    c.type().uiRole = role;
    return role;
}

}  // namespace platform::ui_role
