#pragma once
// Reading a model from a glTF 2.0 file (.glb, or .gltf with its buffers and pictures embedded or
// beside it in the same folder) into platform::Model. The file is not trusted: every index,
// accessor range and count is checked, the node tree must be a forest, and the counts stay under
// ModelLimits; anything else is refused with the file and the reason (ModelRefused), never read
// past. Root motion: a clip that moves the translation of the node named "Root" travels the z
// distance between that channel's first and last keys (ModelClip::rootNode, rootDistance).
#include <cstddef>
#include <stdexcept>
#include <string>

#include "platform/render/Model.h"

namespace engine {

class ModelRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ModelLimits {
    std::size_t fileBytes = 32u << 20;  // the file, and each buffer or picture file beside it
    std::size_t nodes = 512;
    std::size_t meshes = 256;
    std::size_t primitives = 1024;    // over every mesh
    std::size_t vertices = 1u << 18;  // over every primitive
    std::size_t indices = 3u << 19;   // over every primitive
    std::size_t materials = 256;
    std::size_t images = 32;
    int imageSide = 2048;  // pixels, either side
    std::size_t skins = 16;
    std::size_t joints = 256;  // a skin's joints (vertices name them in one byte)
    std::size_t clips = 64;
    std::size_t channels = 1024;       // a clip's
    std::size_t keys = 4096;           // a channel's
    std::size_t totalKeys = 1u << 18;  // over every channel of every clip
};

// Reads `path` into `out` (replacing what it held, but not its name and file). Throws
// ModelRefused("<path>: <reason>").
void loadModelFile(const std::string& path, platform::Model& out, const ModelLimits& limits = {});
// The same from bytes already read; `path` names them in messages and its folder is where a
// .gltf's other files are looked for. `binary`: a .glb.
void loadModelBytes(const std::string& path, const std::string& bytes, bool binary, platform::Model& out,
                    const ModelLimits& limits = {});

}  // namespace engine
