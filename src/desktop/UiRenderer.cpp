/*
 * Draws the UI as textured, coloured triangles that are collected in batch_ and sent to GL
 * together. begin sets up the GL state, then quads pile up until the texture, clip rect or mask
 * changes; the change flushes first, so that queued quads are drawn under the state they were
 * queued with and in their order. draw goes through the UI's list, the immediate-mode labels and
 * the hint strip, while the overlay calls rely on a preceding beginOverlay or draw. Positions are
 * in screen units from the bottom-left, and scaleX_ and scaleY_ turn them into target pixels.
 */
#include "desktop/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "desktop/Font.h"
#include "desktop/Gl.h"
#include "desktop/Textures.h"
#include "engine/World.h"
#include "engine/ui/UiSystem.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace desktop {

using platform::Color;
using platform::Vector2;

namespace {

// Maps 0..uScreen to GL's -1..1 range: x=960 on a screen 1280 wide becomes 0.5.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// With uAlphaCut at 0 nothing is discarded. setMask raises it so that transparent texels of the
// mask picture leave no trace in the stencil.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform float uAlphaCut;
out vec4 fragColor;
void main() {
    vec4 texel = texture(uTex, vUv);
    if (texel.a < uAlphaCut) discard;
    fragColor = vColor * texel;
}
)";

// Button tints (multiplied into the graphic's colour).
Color tint(const platform::Button& b, bool hovered, bool held) {
    // The order decides: a button that cannot be used looks faded even under the pointer, and
    // holding the pointer down elsewhere changes nothing.
    if (!b.isInteractable()) return {0.78f, 0.78f, 0.78f, 0.5f};
    if (hovered && held) return {0.78f, 0.78f, 0.78f, 1.0f};
    if (hovered) return {0.92f, 0.92f, 0.92f, 1.0f};
    return {1, 1, 1, 1};
}

bool inside(const std::array<Vector2, 4>& c, Vector2 p) {
    // Convex quad, corners in order: the point is on the same side of every edge.
    float sign = 0;
    for (int i = 0; i < 4; ++i) {
        const Vector2 a = c[i], b = c[(i + 1) % 4];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        // Zero means the point is on the edge's line, which fits either side, so only non-zero
        // results are compared.
        if (cross != 0) {
            if (sign != 0 && (cross > 0) != (sign > 0)) return false;
            sign = cross;
        }
    }
    return true;
}

Color mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The picture of the nearest switched-on Mask above `o` when it has one (its alpha is the shape
// that clips), or nullptr (no mask, or a mask that clips to its rect only).
const platform::Image* alphaMaskAbove(const platform::GameObject& o) {
    // Starts at the parent, so a mask's picture is not clipped by itself. The search ends at the
    // first mask that is enabled and has a RectTransform, even if that one has no picture and the
    // answer is nullptr.
    for (const platform::Transform* t = o.transform().parent(); t; t = t->parent()) {
        const platform::GameObject& p = t->gameObject();
        const auto* m = p.getComponent<platform::Mask>();
        if (!m || !m->enabled() || !platform::RectTransform::of(p)) continue;
        const auto* image = p.getComponent<platform::Image>();
        return image && !image->sprite.empty() ? image : nullptr;
    }
    return nullptr;
}

}  // namespace

UiRenderer::UiRenderer(Textures& textures, Font& font) : textures_(textures), font_(font) {
    program_ = buildProgram(kVertex, kFragment);
    uScreen_ = glGetUniformLocation(program_, "uScreen");
    uAlphaCut_ = glGetUniformLocation(program_, "uAlphaCut");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    // A vertex is eight floats in the order quad fills them: position at byte 0, texture
    // coordinates at byte 8, colour at byte 16. The vertex array records the buffer bound at this
    // moment, so vbo_ has to be bound before these calls.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
}

UiRenderer::~UiRenderer() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

void UiRenderer::flush() {
    // With nothing queued the scissor state stays as it was, which callers must not mistake for an
    // update.
    if (batch_.empty()) return;
    if (clipped_) {
        glEnable(GL_SCISSOR_TEST);
        // Rounds outwards so that partly covered pixels are kept: at scale 1.5 a clip from 10.3 to
        // 20.6 becomes 15.45 to 30.9 and then 15 to 31. The width and height are held at zero or
        // more because glScissor rejects negative sizes.
        const int x0 = static_cast<int>(std::floor(clip_.x * scaleX_));
        const int y0 = static_cast<int>(std::floor(clip_.y * scaleY_));
        const int x1 = static_cast<int>(std::ceil(clip_.xMax() * scaleX_));
        const int y1 = static_cast<int>(std::ceil(clip_.yMax() * scaleY_));
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, batch_.size() * sizeof(Vertex), batch_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    ++drawCalls_;
    batch_.clear();
}

void UiRenderer::setClip(bool clipped, const platform::Rect& clip) {
    const bool same =
        clipped == clipped_ && (!clipped || (clip.x == clip_.x && clip.y == clip_.y &&
                                             clip.width == clip_.width && clip.height == clip_.height));
    if (same) return;
    // Must come before the fields change, since flush reads clipped_ and clip_ for the quads
    // already queued. When clipping is off on both sides, a differing rect is ignored and the
    // batch goes on.
    flush();
    clipped_ = clipped;
    clip_ = clip;
}

void UiRenderer::setMask(const platform::Image* mask) {
    if (mask == mask_) return;
    flush();
    mask_ = mask;
    if (!mask) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    // The mask picture's opaque part (alpha at least one half) marks the stencil; what follows
    // draws only there.
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    // The scissor limits glClear as well, so it is switched off to wipe the whole stencil, and the
    // write mask above must be open for the same reason.
    glDisable(GL_SCISSOR_TEST);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    // Each fragment that survives the alpha cut writes 1; a discarded one leaves the cleared 0.
    // Colour writes are off meanwhile, so the shape itself is not painted.
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glUniform1f(uAlphaCut_, 0.5f);
    // The result is used unchecked: alphaMaskAbove returns only images whose object has a
    // RectTransform, and other callers must keep to that.
    const auto c = platform::RectTransform::of(mask->gameObject())->worldCorners();
    const Vector2 p[4] = {{c[0].x, c[0].y}, {c[1].x, c[1].y}, {c[2].x, c[2].y}, {c[3].x, c[3].y}};
    const float uv[4] = {0, 0, 1, 1};
    quad(textures_.get(mask->sprite), p, uv, {1, 1, 1, 1});
    // The shape has to be drawn now, while the alpha cut and stencil writes are in force. flush
    // also turns the scissor back on if clipped_ is set, which is why draw calls setClip before
    // setMask.
    flush();
    glUniform1f(uAlphaCut_, 0.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void UiRenderer::quad(GLuint texture, const Vector2 p[4], const float uv[4], Color c) {
    // Colour travels with each vertex, so only a new texture breaks the batch here.
    if (texture != batchTexture_) {
        flush();
        batchTexture_ = texture;
    }
    // p: bottom-left, top-left, top-right, bottom-right; uv: u0, v0, u1, v1.
    const Vertex bl{p[0].x, p[0].y, uv[0], uv[1], c.r, c.g, c.b, c.a};
    const Vertex tl{p[1].x, p[1].y, uv[0], uv[3], c.r, c.g, c.b, c.a};
    const Vertex tr{p[2].x, p[2].y, uv[2], uv[3], c.r, c.g, c.b, c.a};
    const Vertex br{p[3].x, p[3].y, uv[2], uv[1], c.r, c.g, c.b, c.a};
    batch_.insert(batch_.end(), {bl, tl, tr, bl, tr, br});
}

void UiRenderer::text(const std::array<Vector2, 4>& c, std::string_view s, float size, int align,
                      Color color) {
    // The box may be rotated: ex runs along its bottom edge and ey up its left side, and `at`
    // turns distances along them into screen points. An empty box is left out before the divisions
    // by w and h.
    const Vector2 ux = c[3] - c[0], uy = c[1] - c[0];
    const float w = ux.magnitude(), h = uy.magnitude();
    if (w <= 0 || h <= 0) return;
    const Vector2 ex = ux / w, ey = uy / h;
    auto at = [&](float x, float y) { return c[0] + ex * x + ey * y; };
    if (!font_.ok()) {
        // Placeholder: one box per line's worth of text.
        const Vector2 p[4] = {at(0, 0), at(0, h), at(w, h), at(w, 0)};
        const float uv[4] = {0, 0, 1, 1};
        quad(textures_.white(), p, uv, {color.r, color.g, color.b, color.a * 0.4f});
        return;
    }
    // Glyphs are rasterised at the target's own pixel size (sharp in a super-sized capture too).
    const float k = std::max(0.01f, scaleY_);
    const int px = std::max(1, static_cast<int>(std::lround(size * k)));
    const GLuint atlas = font_.atlas(px);
    for (const GlyphQuad& g : font_.layout(s, px, w * k, h * k, static_cast<platform::TextAlign>(align))) {
        const Vector2 p[4] = {at(g.x0 / k, g.y0 / k), at(g.x0 / k, g.y1 / k), at(g.x1 / k, g.y1 / k),
                              at(g.x1 / k, g.y0 / k)};
        const float uv[4] = {g.u0, g.v0, g.u1, g.v1};
        quad(atlas, p, uv, color);
    }
}

void UiRenderer::overlayText(float x, float y, const char* s, int size, Color color) {
    // The box is simply far wider than a short label needs; with lower-left alignment the text
    // starts at (x, y) without being measured.
    text({Vector2{x, y}, Vector2{x, y + size * 1.3f}, Vector2{x + 2000, y + size * 1.3f},
          Vector2{x + 2000, y}},
         s, static_cast<float>(size), static_cast<int>(platform::TextAlign::LowerLeft), color);
    flush();
}

void UiRenderer::overlayQuads(const std::vector<std::array<Vector2, 4>>& quads, Color color) {
    const float uv[4] = {0, 0, 1, 1};
    for (const auto& q : quads) quad(textures_.white(), q.data(), uv, color);
    flush();
}

void UiRenderer::begin(int width, int height, int screenWidth, int screenHeight) {
    // The target can differ from the screen the UI was laid out for: a 2560-pixel capture of a
    // 1280-wide screen gives 2.
    scaleX_ = static_cast<float>(width) / screenWidth;
    scaleY_ = static_cast<float>(height) / screenHeight;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: half-transparent over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(uScreen_, static_cast<float>(screenWidth), static_cast<float>(screenHeight));
    glUniform1f(uAlphaCut_, 0.0f);
    // The stencil test and mask_ are reset together. If mask_ kept an old value, setMask could
    // take a mask as already in place and return early.
    glDisable(GL_STENCIL_TEST);
    mask_ = nullptr;
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    batchTexture_ = 0;
    clipped_ = false;
}

void UiRenderer::beginOverlay(int width, int height) {
    drawCalls_ = 0;
    // One unit is one target pixel here, so both scales are 1.
    begin(width, height, width, height);
}

void UiRenderer::draw(engine::World& world, int width, int height, int screenWidth, int screenHeight,
                      Vector2 pointer, bool pointerHeld) {
    drawCalls_ = 0;
    font_.forgetUnused();
    begin(width, height, screenWidth, screenHeight);

    if (engine::UiSystem* ui = engine::uiSystem(world)) {
        for (const engine::UiDrawItem& item : ui->drawList()) {
            platform::Graphic* g = item.graphic.get();
            // Skipped items never reach setClip or setMask, so they do not split a batch.
            if (!g || item.color.a <= 0.002f || (hidden_ && hidden_(*g))) continue;
            setClip(item.clipped, item.clip);
            // A picture mask is looked for only when the UI system marked the item as clipped.
            setMask(item.clipped ? alphaMaskAbove(g->gameObject()) : nullptr);
            Color color = item.color;
            if (auto* b = g->gameObject().getComponent<platform::Button>())
                if (b->enabled()) color = mul(color, tint(*b, inside(item.corners, pointer), pointerHeld));
            if (auto* image = dynamic_cast<platform::Image*>(g)) {
                const float fill = image->fillAmount();
                if (fill <= 0) continue;
                const auto& c = item.corners;
                // Filled from the left edge (bottom-left/top-left) towards the right one.
                const Vector2 p[4] = {c[0], c[1], c[1] + (c[2] - c[1]) * fill, c[0] + (c[3] - c[0]) * fill};
                const float uv[4] = {0, 0, fill, 1};
                quad(textures_.get(image->sprite), p, uv, color);
            } else if (auto* t = dynamic_cast<platform::Text*>(g)) {
                // The font size is in the element's own units: it grows and shrinks with the
                // element's scale on the screen (a scaled canvas, a scaled parent).
                const platform::RectTransform* rt = platform::RectTransform::of(g->gameObject());
                const float own = rt ? rt->rect().height : 0.0f;
                const float onScreen = (item.corners[1] - item.corners[0]).magnitude();
                // A rect 40 units high that spans 60 on the screen gives 1.5, so a font size of 20
                // is drawn at 30. Without a usable height the size is taken as it is.
                const float k = own > 0.0f ? onScreen / own : 1.0f;
                text(item.corners, t->text, t->fontSize * k, static_cast<int>(t->alignment), color);
            }
        }
        // Both calls flush what is still queued under the last item's clip and mask, so the labels
        // that follow are free of either.
        setClip(false, {});
        setMask(nullptr);
        // Immediate-mode labels: top-left origin, y down.
        for (const engine::GuiLabel& l : ui->gui().labels()) {
            // Gives the label's bottom edge measured from below: on a 720-high screen, y=10 with
            // height 30 becomes 680.
            const float y = screenHeight - l.rect.y - l.rect.height;
            const std::array<Vector2, 4> c = {Vector2{l.rect.x, y}, Vector2{l.rect.x, y + l.rect.height},
                                              Vector2{l.rect.x + l.rect.width, y + l.rect.height},
                                              Vector2{l.rect.x + l.rect.width, y}};
            text(c, l.text, static_cast<float>(l.style.fontSize), static_cast<int>(l.style.alignment),
                 l.style.textColor);
        }
    }
    if (!strip_.empty()) {
        // Centred at the bottom edge, on a dark band as wide as the text (at most the screen).
        const int size = 16;
        const float pad = 10, h = size * 1.6f;
        // The text width plus 10 on each side, capped to leave 10 free at both screen edges: on a
        // 1280-wide screen, text 300 wide gets a band of 320 starting at x=480. Without a font the
        // width is estimated at 8 units per byte.
        const float w =
            std::min(static_cast<float>(screenWidth) - 2 * pad,
                     (font_.ok() ? font_.lineWidth(strip_, size) : 8.0f * strip_.size()) + 2 * pad);
        const float x = (screenWidth - w) / 2, y = 6;
        const Vector2 band[4] = {{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}};
        const float uv[4] = {0, 0, 1, 1};
        quad(textures_.white(), band, uv, {0, 0, 0, 0.55f});
        text({Vector2{x, y}, Vector2{x, y + h}, Vector2{x + w, y + h}, Vector2{x + w, y}}, strip_, size,
             static_cast<int>(platform::TextAlign::MiddleCenter), {1, 1, 1, 0.9f});
    }
    // Sends the last batch, which no later change of state would push out. The scissor is then
    // switched off so that it cannot cut what is drawn or cleared next.
    flush();
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace desktop
