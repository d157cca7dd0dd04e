#pragma once
// Gui: the immediate-mode pass. Behaviours draw into it from their onGui hook (frame step 9,
// after the widgets are drawn); nothing is kept between frames, a label shows in the frame it was
// drawn in. Rectangles are in screen pixels with the origin at the top-left corner of the screen
// and +y going down (unlike canvases, whose origin is bottom-left).
#include <string_view>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/ui/TextAlign.h"

namespace platform {

struct GuiStyle {
    int fontSize = 14;  // pixels
    Color textColor = Color::white();
    TextAlign alignment = TextAlign::UpperLeft;
};

class Gui {
  public:
    virtual ~Gui() = default;
    // A line of text in `rect`, with the default style (14 px, white, upper left).
    void label(const Rect& rect, std::string_view text) { label(rect, text, GuiStyle{}); }
    virtual void label(const Rect& rect, std::string_view text, const GuiStyle& style) = 0;
};

}  // namespace platform
