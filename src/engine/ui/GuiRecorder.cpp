/*
 * Copies each label's text, so the caller's view may expire afterwards.
 */
#include "engine/ui/GuiRecorder.h"

namespace engine {

void GuiRecorder::label(const platform::Rect& rect, std::string_view text, const platform::GuiStyle& style) {
    labels_.push_back({rect, std::string(text), style});
}

}  // namespace engine
