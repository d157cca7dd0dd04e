#pragma once
// Image: a picture (a sprite by name; none draws a plain rectangle of the colour) filling the
// element's rect. fillAmount is the shown fraction, 0 to 1: writes are clamped into that range
// (a NaN reads as 0), also values written through the registry, which read back clamped.
#include <string>

#include "platform/ui/Graphic.h"

namespace platform {

class Image final : public Graphic {
  public:
    std::string sprite;

    float fillAmount() const;
    void setFillAmount(float amount);

    static void reflect(Reflect<Image>& r);

  private:
    float fillAmount_ = 1.0f;
};

}  // namespace platform
