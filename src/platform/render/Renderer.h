#pragma once
// Renderer: makes its object visible. `enabled` hides or shows it (hiding it changes nothing
// else), `materials` are the shared materials it is drawn with (the first one is `material()`),
// and `shape`, `size` (its full extents along the object's x, y and z) and `color` give a simple
// stand-in body (box, sphere, capsule, plane or
// none; a cylinder; a road piece: a flat strip along z with lane markings) centred on the object, which the
// desktop view draws tinted by `color` and the first material. The headless backend draws nothing.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/render/Material.h"

namespace platform {

enum class RenderShape { None, Box, Sphere, Capsule, Plane, Cylinder, Road };

class Renderer : public Behaviour {
  public:
    std::vector<Ref<Material>> materials;
    RenderShape shape = RenderShape::Box;
    Vector3 size = Vector3::one();
    Color color = Color::white();

    static void reflect(Reflect<Renderer>& r);

    // The first material, or nullptr.
    Material* material() const { return materials.empty() ? nullptr : materials.front().get(); }
    // Seen at all: switched on, on an active object, with a shape.
    bool isVisible() const { return isActiveAndEnabled() && shape != RenderShape::None; }
};

}  // namespace platform
