#pragma once
// Asset: shared content named in content/assets.yaml (audio clips, textures, materials, ...).
// Assets live as long as the world; fields hold them through Ref<...>.
#include <string>

#include "platform/core/Object.h"

namespace engine {
class World;
class Content;
}  // namespace engine

namespace platform {

struct TypeInfo;

class Asset : public Object {
  public:
    const std::string& name() const { return name_; }
    const TypeInfo& type() const { return *type_; }

  private:
    friend class engine::Content;
    friend class engine::World;
    std::string name_;
    const TypeInfo* type_ = nullptr;
};

}  // namespace platform
