/*
 * Registers the mask's one switch; no clipping is done here.
 */
#include "platform/ui/Mask.h"

namespace platform {

void Mask::reflect(Reflect<Mask>& r) {
    r.field("showMaskGraphic", &Mask::showMaskGraphic);
}

}  // namespace platform
