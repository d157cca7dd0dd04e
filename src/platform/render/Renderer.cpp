/*
 * Registers the renderer's fields and refuses a size with an extent below 0. An extent of 0 is
 * accepted, and so is an empty materials list.
 */
#include "platform/render/Renderer.h"

namespace platform {

void Renderer::reflect(Reflect<Renderer>& r) {
    r.field("materials", &Renderer::materials)
        .field("shape", &Renderer::shape)
        .field("size", &Renderer::size)
        .field("color", &Renderer::color)
        .validate([](const Renderer& x) -> std::optional<Invalid> {
            if (x.size.x < 0.0f || x.size.y < 0.0f || x.size.z < 0.0f)
                return Invalid{"size", "a renderer's size cannot be negative"};
            return std::nullopt;
        });
}

}  // namespace platform
