/*
 * Registers a renderer's fields for content and refuses a negative size, or a node name that its
 * model cannot resolve.
 */
#include "platform/render/Renderer.h"

namespace platform {

void Renderer::reflect(Reflect<Renderer>& r) {
    r.field("materials", &Renderer::materials)
        .field("shape", &Renderer::shape)
        .field("size", &Renderer::size)
        .field("color", &Renderer::color)
        .field("model", &Renderer::model)
        .field("node", &Renderer::node)
        .validate([](const Renderer& x) -> std::optional<Invalid> {
            if (x.size.x < 0.0f || x.size.y < 0.0f || x.size.z < 0.0f)
                return Invalid{"size", "a renderer's size cannot be negative"};
            if (!x.node.empty() && !x.model)
                return Invalid{"node", "a renderer names a node of its model: give `model` too"};
            // findNode gives -1 for no match and 0 is a real node, hence the test for below zero;
            // a node given without a model was already refused above.
            if (!x.node.empty() && x.model && x.model->findNode(x.node) < 0)
                return Invalid{"node", "model \"" + x.model->name() + "\" has no node \"" + x.node + "\""};
            return std::nullopt;
        });
}

}  // namespace platform
