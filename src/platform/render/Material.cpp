/*
 * Registers the material's texture and color; the setters are plain assignments to those same
 * public fields.
 */
#include "platform/render/Material.h"

namespace platform {

void Material::reflect(Reflect<Material>& r) {
    r.field("mainTexture", &Material::mainTexture).field("color", &Material::color);
}

void Material::setMainTexture(const Ref<Texture>& texture) {
    mainTexture = texture;
}

void Material::setColor(Color c) {
    color = c;
}

}  // namespace platform
