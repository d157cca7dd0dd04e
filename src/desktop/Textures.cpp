/*
 * Turns picture names into GL textures, decoding each PNG the first time its name is asked for and
 * answering later requests from a map. The outcome is stored even when no picture could be had, so
 * a bad name costs one attempt and one log line. Two textures exist from construction on: white
 * for the empty name, and a checker shared by the failures. Construction, loading and destruction
 * issue GL calls and need the context current.
 */
#include "desktop/Textures.h"

#include <stb/stb_image.h>

#include <vector>

#include "engine/Files.h"
#include "platform/core/Log.h"

namespace desktop {

namespace {
// A picture of the content is a few hundred KB at most; anything far beyond is not one.
constexpr std::size_t kMaxPictureBytes = std::size_t(32) << 20;
}  // namespace

// The caller owns the returned texture, which is left bound to GL_TEXTURE_2D on the active unit.
GLuint makeTexture(int width, int height, const unsigned char* rgba, bool mipmaps) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}

Textures::Textures(std::string contentRoot) : root_(std::move(contentRoot)) {
    const unsigned char w[4] = {255, 255, 255, 255};
    white_ = makeTexture(1, 1, w, false);
    std::vector<unsigned char> checker(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            unsigned char* p = &checker[(y * 16 + x) * 4];
            // Cells are 4 pixels wide: x=5, y=2 gives 1+0, odd, so black; x=5, y=4 gives 1+1,
            // even, so magenta.
            const bool on = ((x / 4) + (y / 4)) % 2 == 0;
            p[0] = on ? 255 : 0, p[1] = 0, p[2] = on ? 255 : 0, p[3] = 255;
        }
    placeholder_ = makeTexture(16, 16, checker.data(), true);
    // Replaces the linear magnification makeTexture set, so the cells keep hard edges.
    glBindTexture(GL_TEXTURE_2D, placeholder_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

Textures::~Textures() {
    // Failed names all map to the one placeholder, which is deleted once below.
    for (auto& [name, t] : loaded_)
        if (t != placeholder_) glDeleteTextures(1, &t);
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &placeholder_);
}

GLuint Textures::get(const std::string& name) {
    if (name.empty()) return white_;
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
    GLuint t = placeholder_;
    // Names come from the content: only plain names, never paths.
    const bool plain = name.find('/') == std::string::npos && name.find("..") == std::string::npos;
    const std::string file = root_ + "/textures/" + name + ".png";
    int w = 0, h = 0, n = 0;
    // Pictures are stored top row first; textures start at the bottom row.
    stbi_set_flip_vertically_on_load(1);
    std::string bytes, refused;
    if (plain) try {
            bytes = engine::readRegularFile(file, kMaxPictureBytes);
        } catch (const engine::FileRefused& e) {
            refused = std::string(": ") + e.what();
        }
    // An empty buffer stands for a name that is not plain, a refused file or an empty one; each
    // ends as the placeholder. The last argument asks for four channels whatever the file holds,
    // as makeTexture expects RGBA.
    unsigned char* pixels = bytes.empty()
                                ? nullptr
                                : stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                        static_cast<int>(bytes.size()), &w, &h, &n, 4);
    // The flip flag is global to stb_image, so it is put back for other users of the decoder.
    stbi_set_flip_vertically_on_load(0);
    if (pixels) {
        t = makeTexture(w, h, pixels, true);
        stbi_image_free(pixels);
    } else {
        platform::log("texture \"" + name + "\" has no picture (" + file + refused +
                      "): drawn as a placeholder");
    }
    loaded_[name] = t;
    return t;
}

}  // namespace desktop
