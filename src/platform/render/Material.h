#pragma once
// Material: a surface look listed in content/assets.yaml under `materials`:
//
//   materials:
//     - {name: Hair, mainTexture: hair_0, color: [1, 1, 1, 1]}
//
// Materials are shared: every renderer that lists one shows its current main texture, so
// a new main texture (setMainTexture or the field) changes the look of all of them at once. The
// runtime puts every material back to the content's values when the world ends, so the next world
// starts from them.
#include "platform/core/Asset.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/math/Color.h"
#include "platform/render/Texture.h"

namespace platform {

class Material : public Asset {
  public:
    Ref<Texture> mainTexture;
    Color color = Color::white();

    static void reflect(Reflect<Material>& r);

    // Replaces the main texture at run time (an empty ref takes it off).
    void setMainTexture(const Ref<Texture>& texture);
    void setColor(Color c);
};

}  // namespace platform
