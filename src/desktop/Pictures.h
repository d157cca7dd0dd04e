#pragma once
// Pictures of headless runs (`streetline run --pictures DIR`): PNGs drawn without any display or
// window, through an OpenGL 3.3 context on EGL's surfaceless platform (Mesa's software renderer),
// by the same scene and UI renderers as the window, so a picture shows what a player would see.
//
// For each scenario run, in DIR:
//   <scenario>-<name>.png   the frame at each `picture: NAME` step
//   <scenario>-failure.png  the frame at the first failing step
//   <scenario>-map-<scene>.png
//                           a top-down map of each scene the player was in (as it looked when the
//                           run left it or ended; the scene the run ended in when there was none):
//                           the ground and roads, every collider (fixed ones grey, moving ones
//                           orange), the triggers with their names, the paths and routes (lists of
//                           points), the player's trail over the run in that scene, and where each
//                           `expect` block was checked (numbered by its line; the failing one red)
// <scenario> is the scenario file's name without its folder and extension.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scenario.h"
#include "platform/math/Vector3.h"

namespace desktop {

class Textures;
class Font;
class SceneRenderer;
class UiRenderer;

// An OpenGL 3.3 core context with no display, drawing into a framebuffer of its own of a size
// that can change. Throws std::runtime_error (saying why) when EGL or the context cannot be had.
class OffscreenGl {
  public:
    OffscreenGl();
    ~OffscreenGl();
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    // Makes the context current and binds a colour, depth and stencil target of this size.
    void bind(int width, int height);
    // The bound target's pixels, RGBA, bottom row first.
    std::vector<unsigned char> read() const;
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    void* display_ = nullptr;
    void* context_ = nullptr;
    unsigned framebuffer_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

class ScenarioPictures final : public engine::ScenarioObserver {
  public:
    // Pictures of the run of `scenarioFile` go to `folder` (created when absent).
    ScenarioPictures(std::string folder, const std::string& scenarioFile);
    ~ScenarioPictures() override;

    void frame(engine::World& world) override;
    void expectation(engine::World& world, const std::string& place) override;
    void picture(engine::World& world, const std::string& name) override;
    void failure(engine::World& world, const std::string& message) override;
    void finished(engine::World& world, bool passed) override;

    // The files written so far.
    const std::vector<std::string>& written() const { return written_; }

  private:
    struct Mark {
        std::string scene;
        platform::Vector3 at;
        std::string label;
        bool failed = false;
    };
    // What a map shows of a scene, taken from the world while it runs the scene.
    struct MapData {
        struct Shape {
            std::array<platform::Vector3, 4> corners;
            bool moving = false;
            std::string name;
        };
        struct Ground {
            std::array<platform::Vector3, 4> corners;
            bool road = false;
        };
        std::string scene;
        std::vector<Ground> ground;
        std::vector<Shape> solids, triggers;
        std::vector<std::vector<platform::Vector3>> paths;
    };
    void drawFrame(engine::World& world, const std::string& file);
    void collect(engine::World& world);
    void drawMap();
    bool visited(const std::string& scene) const;
    void ready(engine::World& world);
    void write(const std::string& file, int width, int height);
    bool playerAt(engine::World& world, platform::Vector3& at) const;

    std::string folder_, base_;
    std::unique_ptr<OffscreenGl> gl_;
    std::unique_ptr<Textures> textures_;
    std::unique_ptr<Font> font_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    std::vector<Mark> trail_;  // label empty: a trail point
    std::vector<Mark> checks_;
    std::vector<std::string> written_;
    std::string lastPlace_;
    MapData snapshot_;
    int framesSinceSnapshot_ = 0;
    int mapsWritten_ = 0;
};

}  // namespace desktop
