/*
 * Turns a TrueType file into glyph atlases, and texts into quads that sample them. The constructor
 * keeps the file's bytes in data_; sized() rasterises one atlas per pixel size from them on first
 * use, and atlas(), lineWidth() and layout() go through it, so each use also stamps the size with
 * the current frame_. forgetUnused() moves frame_ on and deletes the sizes whose stamp is too old.
 * Texts pass through decodeUtf8() and then glyphIndex(), which picks the packed glyph. Atlases are
 * OpenGL textures, so building and deleting them needs a current context.
 */
#include "desktop/Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "desktop/Textures.h"
#include "platform/core/Log.h"

namespace desktop {

namespace {
constexpr int kFirst = 32, kCount = 224;  // U+0020..U+00FF
}

struct Font::Sized {
    GLuint texture = 0;
    int atlasSize = 0;
    float ascent = 0, descent = 0, lineGap = 0;
    uint64_t used = 0;  // the frame it was last used in
    stbtt_packedchar chars[kCount];
};

std::string Font::defaultFile() {
    for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(f)) return f;
    return "";
}

// stb_truetype reads glyphs straight out of the file's bytes, so data_ must stay unchanged for as
// long as new sizes may be built. Bytes that stb cannot parse are dropped again, which makes ok()
// false.
Font::Font(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (in) data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (!data_.empty() && !stbtt_InitFont(&info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0)))
        data_.clear();
    if (data_.empty())
        platform::log("font \"" + file + "\" cannot be read: texts are drawn as placeholder boxes");
}

Font::~Font() {
    for (auto& [size, s] : sizes_) glDeleteTextures(1, &s->texture);
}

// Needs ok(). Sizes are clamped first, so 2 and 4 share one atlas. The entry sits behind a
// unique_ptr, so the reference survives a rehash of sizes_ and ends when forgetUnused() erases
// that size.
Font::Sized& Font::sized(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 4, 256);
    auto& slot = sizes_[pixelSize];
    if (slot) {
        slot->used = frame_;
        return *slot;
    }
    slot = std::make_unique<Sized>();
    Sized& s = *slot;
    s.used = frame_;
    stbtt_fontinfo info;
    stbtt_InitFont(&info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0));
    const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelSize));
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    s.ascent = asc * scale, s.descent = desc * scale, s.lineGap = gap * scale;
    // Big enough for 224 glyphs of this size.
    int side = 128;
    while (side < 4096 && side * side < kCount * (pixelSize + 4) * (pixelSize + 4)) side *= 2;
    // At 20 pixels the estimate is 224 x 24 x 24 = 129024 texels: 256 x 256 = 65536 is too small,
    // so the side becomes 512.
    std::vector<unsigned char> alpha(static_cast<size_t>(side) * side);
    stbtt_pack_context pc;
    stbtt_PackBegin(&pc, alpha.data(), side, side, 0, 1, nullptr);
    stbtt_PackSetOversampling(&pc, pixelSize < 40 ? 2 : 1, 1);
    stbtt_PackFontRange(&pc, data_.data(), 0, static_cast<float>(pixelSize), kFirst, kCount, s.chars);
    stbtt_PackEnd(&pc);
    // The texels are white with the glyph's coverage as alpha, so the atlas itself carries no text
    // colour.
    std::vector<unsigned char> rgba(alpha.size() * 4);
    for (size_t i = 0; i < alpha.size(); ++i) {
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = alpha[i];
    }
    s.texture = makeTexture(side, side, rgba.data(), false);
    glBindTexture(GL_TEXTURE_2D, s.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    s.atlasSize = side;
    return s;
}

void Font::forgetUnused(int frames) {
    ++frame_;
    for (auto it = sizes_.begin(); it != sizes_.end();) {
        // With 120 frames, a size last used at frame 10 is still kept at frame 130 and goes at
        // 131.
        if (frame_ - it->second->used > static_cast<uint64_t>(frames)) {
            glDeleteTextures(1, &it->second->texture);
            it = sizes_.erase(it);
        } else {
            ++it;
        }
    }
}

GLuint Font::atlas(int pixelSize) {
    return ok() ? sized(pixelSize).texture : 0;
}

std::vector<unsigned> decodeUtf8(std::string_view text) {
    std::vector<unsigned> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot
        // start a character. A sequence cut off by the end of the text also reads as '?'.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
            out.push_back('?');
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three extra
        // bytes. C3 A9 gives 3, then 3 x 64 + 0x29 = 0xE9.
        unsigned cp = extra == 0 ? c : c & (0x3F >> extra);
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d >> 6) != 2) bad = true;
            cp = (cp << 6) | (d & 0x3F);
        }
        out.push_back(bad ? '?' : cp);
        // After a bad sequence only its lead byte is skipped, so C3 41 reads as '?' and then 'A'.
        i += bad ? 1 : extra + 1;
    }
    return out;
}

namespace {
int glyphIndex(unsigned cp) {
    if (cp >= static_cast<unsigned>(kFirst) && cp < static_cast<unsigned>(kFirst + kCount))
        return cp - kFirst;
    return '?' - kFirst;
}
}  // namespace

float Font::lineWidth(std::string_view text, int pixelSize) {
    // Without a font each byte counts as half the pixel size, so a multi-byte character is wider
    // here than an ASCII one.
    if (!ok()) return text.size() * pixelSize * 0.5f;
    Sized& s = sized(pixelSize);
    float w = 0;
    for (unsigned cp : decodeUtf8(text)) w += s.chars[glyphIndex(cp)].xadvance;
    return w;
}

std::vector<GlyphQuad> Font::layout(std::string_view text, int pixelSize, float width, float height,
                                    platform::TextAlign align, bool wrap) {
    std::vector<GlyphQuad> quads;
    if (!ok() || text.empty()) return quads;
    Sized& s = sized(pixelSize);
    const std::vector<unsigned> cps = decodeUtf8(text);
    auto adv = [&](unsigned cp) { return s.chars[glyphIndex(cp)].xadvance; };
    // Break into lines (ranges of code points).
    std::vector<std::pair<size_t, size_t>> lines;
    size_t start = 0;
    // The test is <= so that a text ending in a newline still gets its empty last line.
    while (start <= cps.size()) {
        float w = 0;
        size_t i = start, lastSpace = std::string::npos;
        for (; i < cps.size() && cps[i] != '\n'; ++i) {
            if (cps[i] == ' ') lastSpace = i;
            w += adv(cps[i]);
            // The half pixel absorbs rounding in the summed advances. i > start leaves at least
            // one glyph on each line, so a very narrow box cannot stall the loop.
            if (wrap && w > width + 0.5f && i > start) {
                if (lastSpace != std::string::npos && lastSpace > start) i = lastSpace;
                break;
            }
        }
        lines.emplace_back(start, i);
        if (i >= cps.size()) break;
        // A newline or space at the break is swallowed, while a letter starts the next line. With
        // advances of 10 and a width of 35, "ab cd" overflows at 'c', goes back to the space and
        // gives "ab" and "cd".
        start = (cps[i] == '\n' || cps[i] == ' ') ? i + 1 : i;
    }
    const float lineHeight = s.ascent - s.descent + s.lineGap;
    const float total = lineHeight * lines.size() - s.lineGap;
    const int a = static_cast<int>(align);
    const int band = a / 3, side = a % 3;  // 0 upper / 1 middle / 2 lower; 0 left / 1 centre / 2 right
    // For a box 100 high and text 40 high, top is 100, 70 or 40. Text taller than the box sticks
    // out; nothing is clipped here.
    float top = band == 0 ? height : band == 1 ? (height + total) * 0.5f : total;
    for (auto [b, e] : lines) {
        float w = 0;
        for (size_t i = b; i < e; ++i) w += adv(cps[i]);
        // Trailing spaces do not count for alignment.
        for (size_t i = e; i > b && cps[i - 1] == ' '; --i) w -= adv(cps[i - 1]);
        float x = side == 0 ? 0 : side == 1 ? (width - w) * 0.5f : width - w;
        const float baseline = top - s.ascent;
        float penY = 0;
        for (size_t i = b; i < e; ++i) {
            stbtt_aligned_quad q;
            float px = x;
            stbtt_GetPackedQuad(s.chars, s.atlasSize, s.atlasSize, glyphIndex(cps[i]), &px, &penY, &q, 0);
            // stb's y goes down from the baseline; ours goes up.
            quads.push_back({q.x0, baseline - q.y1, q.x1, baseline - q.y0, q.s0, q.t1, q.s1, q.t0});
            x = px;
        }
        top -= lineHeight;
    }
    return quads;
}

}  // namespace desktop
