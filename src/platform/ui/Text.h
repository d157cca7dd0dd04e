#pragma once
// Text: a label drawn in the element's rect with its colour, font size (pixels) and alignment.
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextAlign.h"

namespace platform {

class Text final : public Graphic {
  public:
    std::string text;
    int32_t fontSize = 14;
    TextAlign alignment = TextAlign::UpperLeft;

    static void reflect(Reflect<Text>& r);
};

}  // namespace platform
