#pragma once
// DesktopApp: the game in a window. It opens an SDL2 window (resizable, high-DPI aware, F11 or
// Alt+Enter toggles fullscreen) with an OpenGL 3.3 core context through libepoxy, runs one world
// with the desktop input, sound and drawing, and for every frame: reads the window's events, runs
// the world's frame (its fixed physics step and variable frame step), draws the scene through the
// main camera and the canvases on top, writes the screen captures the game asked for, and shows the
// picture. The screen size the game reads follows the window's pixel size; a resize or a switch to
// or from fullscreen lays the UI out for the new size at once (the canvases' scalers pick the scale).
//
// While the player aims (the game's Reticle reports), a crosshair sits in the middle of the view,
// white, or red while a target is locked; a shot that hits shows a hit marker around it for a
// moment and plays the "hit_marker" clip.
//
// The on-screen touch controls show while the mouse or a touch screen is used on them and give way
// to a key-hint strip while the keyboard or a gamepad plays (TouchOverlay; the settings pick auto,
// always or never). Focus loss pauses the world and mutes the sound when the settings say so; F1 shows the
// debug overlay (frame-time graph, object tree, the running scene, load-a-scene) when it was built in.
//
// Every session is recorded as it plays (engine/Replay.h): the record key (F9) starts a replay and
// ends it into <data folder>/replays/; the bug-report key (F8) writes a folder into
// <data folder>/reports/ with the replay since the scene was loaded, a screenshot, the log's tail,
// the settings and the game's version. Given a replay to watch, the app plays it instead of the
// player's input: Space pauses, Period steps one frame, 1 to 4 set half, normal, double and four
// times the speed, C frees the camera (WASD, Q and E move it, the right mouse button turns it);
// the recorded input shows at the bottom.
#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/Settings.h"
#include "desktop/TouchOverlay.h"
#include "engine/World.h"

namespace engine {
class ReplayPlayback;
class ReplayRecorder;
}  // namespace engine

namespace desktop {

class DesktopAudio;
class DesktopInput;
class Font;
class SceneRenderer;
class Textures;
class UiRenderer;
class DebugOverlay;

struct DesktopOptions {
    std::string scene;          // the first scene (name of the list)
    double seconds = 0;         // stop after this much unscaled time; 0: until the window closes
    float fixedFrame = 0;       // > 0: every frame is this long (tests); 0: real time
    std::string settingsPath;   // "" : Settings::defaultPath()
    std::string screenshotDir;  // "" : screenshotFolder()
    std::string ghostFolder;    // where the racing game keeps its ghost runs ("": in memory)
    bool saveSettings = true;   // write the settings back when the app ends
    bool sound = true;
    uint64_t seed = 1;       // the world's seed, as a replay carries it
    std::string dataFolder;  // "" : recordings and bug reports are not written
    std::string recordPath;  // record from the first scene on into this replay, written at the end
    // A replay to watch (its start already applied by the caller's world options: the store, the
    // scene in `scene`); the player's input then drives only the watching.
    std::shared_ptr<engine::ReplayPlayback> replay;
};

// Whether a display can be reached (DISPLAY or WAYLAND_DISPLAY is set).
bool displayAvailable();

class DesktopApp {
  public:
    // Throws std::runtime_error when the window or the GL context cannot be made.
    DesktopApp(engine::WorldOptions world, DesktopOptions options);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Loads the first scene; the error text, or "" on success.
    std::string start();
    // One frame; false once the app should end (window closed, quit, time is up).
    bool step();
    // start() and step() until the end; the exit code.
    int run();

    engine::World& world() { return *world_; }
    DesktopInput& input() { return *input_; }
    DesktopAudio* audio() { return audio_; }
    const Settings& settings() const { return settings_; }
    SDL_Window* window() { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& screenshotDir() const { return screenshotDir_; }
    // Files written for the game's captures, in order.
    const std::vector<std::string>& screenshots() const { return screenshots_; }
    // Draw calls of the last frame (scene and UI) and the pieces of the scene drawn.
    int drawCalls() const;
    int piecesDrawn() const;
    bool paused() const { return focusPaused_; }
    bool overlayShown() const { return overlayOn_; }
    // The crosshair as the last frame drew it.
    struct ReticleView {
        bool shown = false;      // the player aims
        bool locked = false;     // a target is locked
        bool hitMarker = false;  // a hit marker shows
    };
    const ReticleView& reticle() const { return reticle_; }
    static constexpr double kHitMarkerSeconds = 0.3;
    // How the on-screen touch controls are presented (shown or hidden, the key-hint strip).
    const TouchOverlay& touchControls() const { return touch_; }
    // The key-hint strip drawn in the last frame ("" for none).
    const std::string& keyHints() const { return keyHints_; }
    // The recorder behind every session (none while watching a replay).
    engine::ReplayRecorder* recorder() { return recorder_; }
    // Starts a recording, or ends the one running into the data folder; the replay written, or "".
    std::string toggleRecording();
    // Writes a bug report folder; its path, or "" (logged why).
    std::string writeBugReport();
    // While watching: paused, the speed (0.5, 1, 2 or 4), whether the replay went past its end or
    // parted from its recording (the reason).
    bool watchPaused() const { return watchPaused_; }
    double watchSpeed() const { return watchSpeed_; }
    bool watchDone() const { return watchDone_; }
    const std::string& watchFailure() const { return watchFailure_; }
    bool freeCamera() const { return freeCam_; }

  private:
    void handleEvents();
    void resized();
    void toggleFullscreen();
    void render(int width, int height);
    void writeCaptures();
    // Writes the settings file, saying where an unreadable one of the player was kept.
    void saveSettings();
    void drawFps();
    // What the crosshair shows this frame (and the hit sound for a new hit).
    void updateReticle();
    void drawReticle();
    bool watchKey(const SDL_Event& e);
    void watchFrames();
    void drawWatchOverlay();
    void moveFreeCamera(float dt);
    std::string freeFile(const std::string& folder, const std::string& stem, const std::string& ext) const;

    DesktopOptions options_;
    Settings settings_;
    std::string settingsPath_;
    std::string screenshotDir_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    int width_ = 0, height_ = 0;
    DesktopInput* input_ = nullptr;  // owned by the world
    std::unique_ptr<engine::World> world_;
    DesktopAudio* audio_ = nullptr;  // owned by the world
    std::unique_ptr<Textures> textures_;
    std::unique_ptr<Font> font_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    std::unique_ptr<DebugOverlay> overlay_;  // made at the first F1
    TouchOverlay touch_{TouchControlsMode::Auto};
    std::string keyHints_;
    int heldX_ = 0, heldY_ = 0;  // the last mouse position given to the game (window points)
    size_t capturesDone_ = 0;
    std::vector<std::string> screenshots_;
    bool quit_ = false;
    bool focusPaused_ = false;
    bool overlayOn_ = false;
    uint64_t lastTicks_ = 0;
    std::deque<float> frameTimes_;
    std::string lastScene_;
    ReticleView reticle_;
    engine::ReplayRecorder* recorder_ = nullptr;  // owned by the world
    std::unique_ptr<DesktopInput> watchInput_;    // the player's input while watching
    bool watchPaused_ = false, watchStep_ = false, watchDone_ = false, freeCam_ = false;
    double watchSpeed_ = 1.0, watchDebt_ = 0.0;
    std::string watchFailure_;
    platform::Vector3 camPos_;
    float camYaw_ = 0, camPitch_ = 0;
    SDL_Keycode recordKey_ = SDLK_F9, reportKey_ = SDLK_F8;
    int hitsSeen_ = 0;
    double hitMarkerUntil_ = -1;
};

}  // namespace desktop
