#pragma once
// Texture: a picture listed in content/assets.yaml under `textures` (by name; the pixels are the
// desktop front end's business).
#include "platform/core/Asset.h"
#include "platform/core/Registry.h"

namespace platform {

class Texture : public Asset {
  public:
    static void reflect(Reflect<Texture>& r) {}
};

}  // namespace platform
