/*
 * Registers the label's fields on top of the inherited Graphic ones, with a check on the font
 * size.
 */
#include "platform/ui/Text.h"

namespace platform {

void Text::reflect(Reflect<Text>& r) {
    r.inherit<Graphic>()
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .validate([](const Text& t) -> std::optional<Invalid> {
            // Zero passes; a negative size is reported against the field's registered name.
            if (t.fontSize < 0) return Invalid{"fontSize", "must be 0 or more"};
            return std::nullopt;
        });
}

}  // namespace platform
