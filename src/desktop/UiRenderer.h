#pragma once
// UiRenderer: draws the UI runtime's draw list (images and texts of the screen-overlay canvases,
// with group alpha already applied and mask clips: a Mask with a picture clips by the picture's
// alpha, through the stencil buffer, e.g. a round mini-map) and the immediate-mode labels on top of the 3D
// view. Images show their sprite (or a plain rectangle of their colour) filled left to right up to
// their fill amount; a Button tints its own object's graphics for its state (hovered, pressed,
// not interactable). Texts are wrapped to their rect and aligned inside it; rotated and scaled
// rects are followed exactly. Quads sharing a texture and clip go out in one draw call.
#include <epoxy/gl.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"

namespace engine {
class World;
}
namespace platform {
class Graphic;
class Image;
}  // namespace platform

namespace desktop {

class Font;
class Textures;

class UiRenderer {
  public:
    UiRenderer(Textures& textures, Font& font);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Draws over the bound target of `width` x `height` pixels, showing a screen of
    // `screenWidth` x `screenHeight` (a bigger target is a super-sized picture). `pointer`,
    // `pointerHeld`: where the mouse is, for the buttons' states.
    void draw(engine::World& world, int width, int height, int screenWidth, int screenHeight,
              platform::Vector2 pointer, bool pointerHeld);
    // Graphics `hidden` accepts are left out of the drawing (the game's state is not touched).
    void setHidden(std::function<bool(const platform::Graphic&)> hidden) { hidden_ = std::move(hidden); }
    // A small strip of text at the bottom of the screen, over everything (none while "").
    void setStrip(std::string text) { strip_ = std::move(text); }
    // Makes the bound target of `width` x `height` pixels ready for the overlay calls below without
    // drawing any canvas (a picture that is all overlay).
    void beginOverlay(int width, int height);
    // A line of text in screen pixels (bottom-left origin), e.g. the frame counter.
    void overlayText(float x, float y, const char* text, int size, platform::Color color);
    // Filled quads in screen pixels (corners bottom-left, top-left, top-right, bottom-right), such
    // as the crosshair's strokes.
    void overlayQuads(const std::vector<std::array<platform::Vector2, 4>>& quads, platform::Color color);
    int drawCalls() const { return drawCalls_; }

  private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    void quad(GLuint texture, const platform::Vector2 p[4], const float uv[4], platform::Color c);
    // `size`: the font size in screen pixels.
    void text(const std::array<platform::Vector2, 4>& corners, std::string_view s, float size, int align,
              platform::Color c);
    void setClip(bool clipped, const platform::Rect& clip);
    void setMask(const platform::Image* mask);
    void flush();
    void begin(int width, int height, int screenWidth, int screenHeight);

    Textures& textures_;
    Font& font_;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    GLint uScreen_ = -1, uAlphaCut_ = -1;
    const platform::Image* mask_ = nullptr;  // the alpha mask the stencil holds
    std::vector<Vertex> batch_;
    GLuint batchTexture_ = 0;
    bool clipped_ = false;
    platform::Rect clip_;
    float scaleX_ = 1, scaleY_ = 1;  // target pixels per screen pixel
    int drawCalls_ = 0;
    std::function<bool(const platform::Graphic&)> hidden_;
    std::string strip_;
};

}  // namespace desktop
