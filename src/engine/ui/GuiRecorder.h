#pragma once
// GuiRecorder: the headless immediate-mode pass. It keeps the labels drawn in the last frame
// (rect, text, style), in drawing order; the UI runtime clears them when a frame begins.
#include <string>
#include <vector>

#include "platform/ui/Gui.h"

namespace engine {

struct GuiLabel {
    platform::Rect rect;
    std::string text;
    platform::GuiStyle style;
};

class GuiRecorder final : public platform::Gui {
  public:
    using platform::Gui::label;
    void label(const platform::Rect& rect, std::string_view text, const platform::GuiStyle& style) override;

    const std::vector<GuiLabel>& labels() const { return labels_; }
    void clear() { labels_.clear(); }

  private:
    std::vector<GuiLabel> labels_;
};

}  // namespace engine
