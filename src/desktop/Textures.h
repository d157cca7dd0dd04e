#pragma once
// Textures: the pictures the game names (material main textures, image sprites), read once from
// `<content>/textures/<name>.png` and kept as GL textures. A name without a file is drawn as a
// magenta-and-black checker (clearly a placeholder) and logged once; it never stops the game.
#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace desktop {

class Textures {
  public:
    explicit Textures(std::string contentRoot);
    ~Textures();
    Textures(const Textures&) = delete;
    Textures& operator=(const Textures&) = delete;

    GLuint get(const std::string& name);
    GLuint white() const { return white_; }

  private:
    std::string root_;
    GLuint white_ = 0;
    GLuint placeholder_ = 0;
    std::unordered_map<std::string, GLuint> loaded_;
};

// A GL texture from RGBA pixels (linear filtering, mipmaps when `mipmaps`).
GLuint makeTexture(int width, int height, const unsigned char* rgba, bool mipmaps);

}  // namespace desktop
