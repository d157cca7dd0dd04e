#pragma once
// Font: text drawn with a TrueType font (DejaVu Sans from the fonts package) through
// stb_truetype. Glyphs of one pixel size are packed into one atlas texture the first time that
// size is used (printable ASCII and Latin-1). layout() breaks a text into lines that fit a width
// (at spaces; a word longer than the width is broken where it no longer fits; "\n" breaks too) and
// places the glyph quads for an alignment inside a box.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/TextAlign.h"

namespace desktop {

struct GlyphQuad {
    float x0, y0, x1, y1;  // box-local pixels, y up, origin at the box's bottom-left
    float u0, v0, u1, v1;
};

class Font {
  public:
    // The font file the front end uses (the first DejaVu Sans found), or "".
    static std::string defaultFile();
    // Empty `file` or one that cannot be read: every text is drawn as placeholder boxes (logged once).
    explicit Font(const std::string& file);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool ok() const { return !data_.empty(); }
    // The atlas of `pixelSize` (built on first use).
    GLuint atlas(int pixelSize);
    // Glyph quads of `text` at `pixelSize` inside a box of `width` x `height`, wrapped to the width.
    std::vector<GlyphQuad> layout(std::string_view text, int pixelSize, float width, float height,
                                  platform::TextAlign align, bool wrap = true);
    // Width of one line of text at `pixelSize`.
    float lineWidth(std::string_view text, int pixelSize);
    // Counts one frame and drops the atlases of the sizes no text used in the last `frames`
    // frames (texts follow the window's size: a window resized through many sizes, or a
    // super-sized capture, would otherwise keep an atlas for each size). Call between frames.
    void forgetUnused(int frames = 120);
    // The atlases kept now.
    size_t atlasCount() const { return sizes_.size(); }

  private:
    struct Sized;
    Sized& sized(int pixelSize);
    std::vector<unsigned char> data_;
    std::unordered_map<int, std::unique_ptr<Sized>> sizes_;
    uint64_t frame_ = 0;
};

// The code points of a UTF-8 text (bytes that do not decode read as '?').
std::vector<unsigned> decodeUtf8(std::string_view text);

}  // namespace desktop
