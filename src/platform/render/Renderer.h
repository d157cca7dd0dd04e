#pragma once
// Renderer: makes its object visible. `enabled` hides or shows it (hiding it changes nothing
// else), `materials` are the shared materials it is drawn with (the first one is `material()`),
// and `shape`, `size` (its full extents along the object's x, y and z) and `color` give a simple
// stand-in body (box, sphere, capsule, plane or
// none; a cylinder; a road piece: a flat strip along z with lane markings) centred on the object, which the
// desktop view draws tinted by `color` and the first material. A renderer naming a `model` draws
// that model instead, in the model's own metres (`size` is ignored), or only its node `node` and
// that node's children when `node` is given: that node is drawn at the object, its own place in
// the model left out (a wheel's object stands at the wheel's axle and turns it). The headless
// backend draws nothing.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/render/Material.h"
#include "platform/render/Model.h"

namespace platform {

enum class RenderShape { None, Box, Sphere, Capsule, Plane, Cylinder, Road };

class Renderer : public Behaviour {
  public:
    std::vector<Ref<Material>> materials;
    RenderShape shape = RenderShape::Box;
    Vector3 size = Vector3::one();
    Color color = Color::white();
    Ref<Model> model;  // empty: draw `shape`
    std::string node;  // empty: the whole model

    static void reflect(Reflect<Renderer>& r);

    // The first material, or nullptr.
    Material* material() const { return materials.empty() ? nullptr : materials.front().get(); }
    // Seen at all: switched on, on an active object, with a model or a shape.
    bool isVisible() const { return isActiveAndEnabled() && (model || shape != RenderShape::None); }
};

}  // namespace platform
