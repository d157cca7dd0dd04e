/*
 * Sets up an SDL window with an OpenGL context, builds the world around the window's input, then
 * drives both one frame at a time. Each pass of step() polls events, runs the world or the replay
 * being watched, derives the crosshair and key hints from the result, draws, writes requested
 * captures and swaps buffers. Whether a replay was given decides the wiring: without one the
 * player's input goes through a recorder into the world, with one it stays outside and only steers
 * the watching. Construction must finish before start(), and start() must succeed before the first
 * step(). Teardown releases GL objects first, then the world, then the context.
 */
#include "desktop/DesktopApp.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "desktop/DebugOverlay.h"
#include "desktop/DesktopAudio.h"
#include "desktop/DesktopInput.h"
#include "desktop/Font.h"
#include "desktop/Gl.h"
#include "desktop/SceneRenderer.h"
#include "desktop/Screenshots.h"
#include "desktop/Textures.h"
#include "desktop/UiRenderer.h"
#include "engine/Content.h"
#include "engine/GhostFiles.h"
#include "engine/HeadlessServices.h"
#include "engine/Paths.h"
#include "engine/Replay.h"
#include "engine/device/HeadlessDevice.h"
#include "engine/render/HeadlessRender.h"
#include "engine/ui/UiSystem.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"

namespace desktop {

// A variable that is set but empty counts as no display, hence the test of the first character as
// well as the pointer.
bool displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

namespace {

// The game keys the settings file lists by default, so a player sees what can be rebound.
Settings withDefaultKeys(Settings s) {
    using platform::KeyCode;
    // emplace adds a key only when the settings have no entry for it, so a binding that is already
    // there is kept.
    for (KeyCode k : {KeyCode::Escape,     KeyCode::G,       KeyCode::F10,       KeyCode::R,
                      KeyCode::T,          KeyCode::W,       KeyCode::A,         KeyCode::S,
                      KeyCode::D,          KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::LeftArrow,
                      KeyCode::RightArrow, KeyCode::Space,   KeyCode::E,         KeyCode::F,
                      KeyCode::Q,          KeyCode::C,       KeyCode::LeftShift, KeyCode::LeftControl,
                      KeyCode::Aim,        KeyCode::Fire,    KeyCode::Reload,    KeyCode::Gun1,
                      KeyCode::Gun2,       KeyCode::Gun3,    KeyCode::Gun4,      KeyCode::NextGun,
                      KeyCode::PreviousGun})
        s.keys.emplace(std::string(platform::keyName(k)), defaultKeyNames(k));
    return s;
}

}  // namespace

DesktopApp::DesktopApp(engine::WorldOptions worldOptions, DesktopOptions options)
    : options_(std::move(options)) {
    // The resolved path is stored because saveSettings() writes back to the same file that is read
    // here.
    settingsPath_ = options_.settingsPath.empty() ? Settings::defaultPath() : options_.settingsPath;
    std::vector<std::string> problems;
    // Asked before loading, because the default key list is filled in only for a player who has no
    // file yet. An existing file that leaves some keys out is not extended.
    const bool hadFile = std::filesystem::exists(settingsPath_);
    settings_ = Settings::load(settingsPath_, problems);
    for (const std::string& p : problems) platform::log("settings: " + p);
    if (!hadFile) {
        settings_ = withDefaultKeys(settings_);
        if (options_.saveSettings) saveSettings();
    }
    screenshotDir_ = options_.screenshotDir.empty() ? screenshotFolder() : options_.screenshotDir;

    // SDL reads this hint when the video system starts, so it has to come before
    // SDL_InitSubSystem. The value "0" leaves high-DPI drawing on.
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0)
        throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    // GL attributes apply to windows and contexts created after they are set, so this whole block
    // must stay above SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // the UI's picture masks
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Streetline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               settings_.windowWidth, settings_.windowHeight, flags);
    if (!window_) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    gl_ = SDL_GL_CreateContext(window_);
    // A destructor does not run for an object whose constructor throws, so the window is destroyed
    // by hand before leaving.
    if (!gl_) {
        SDL_DestroyWindow(window_);
        throw std::runtime_error(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    }
    SDL_GL_MakeCurrent(window_, gl_);
    SDL_GL_SetSwapInterval(settings_.vsync ? 1 : 0);
    // Pixels, not window points: on a high-DPI screen the drawable can be larger than the size
    // asked for above.
    SDL_GL_GetDrawableSize(window_, &width_, &height_);

    // The raw pointer is taken before ownership moves on. From here the object belongs either to
    // watchInput_ or, through the recorder's tap, to the world's options, while input_ keeps
    // feeding it events in both cases.
    auto input = std::make_unique<DesktopInput>();
    input_ = input.get();
    for (const std::string& p : input_->bind(settings_.keys)) platform::log("settings: keys: " + p);
    input_->setLookSensitivity(settings_.lookSensitivity);
    // Copied out now because worldOptions is moved into the world below, and the audio and texture
    // loaders still need the path after that.
    const std::string contentRoot = worldOptions.content->root();
    std::unique_ptr<engine::ReplayRecorder> recorder;
    if (options_.replay) {
        // Watching: the world plays the recorded input; the player's only drives the watching.
        worldOptions.input = options_.replay->input();
        watchInput_ = std::move(input);
    } else {
        // The recorder has to exist before the world, since the world is constructed with the
        // tapped input. It is handed over to the world right after construction, and recorder_
        // stays null when a replay is watched, which later code tests for.
        recorder = std::make_unique<engine::ReplayRecorder>(
            engine::ReplayRecorder::Options{options_.seed, contentRoot, 1.0});
        worldOptions.input = recorder->tap(std::move(input));
    }
    worldOptions.screenWidth = width_;
    worldOptions.screenHeight = height_;
    worldOptions.seed = options_.seed;
    world_ = std::make_unique<engine::World>(std::move(worldOptions));
    if (recorder) recorder_ = &world_->install(std::move(recorder));
    // Each pair ties a key name from the settings to the keycode it sets. A name SDL does not know
    // leaves the built-in key in place, so a typing mistake never leaves the action without a key.
    for (auto [name, key] :
         {std::pair{&settings_.recordKey, &recordKey_}, std::pair{&settings_.bugReportKey, &reportKey_}}) {
        const SDL_Keycode k = SDL_GetKeyFromName(name->c_str());
        if (k == SDLK_UNKNOWN)
            platform::log("settings: no key \"" + *name + "\" (kept " + SDL_GetKeyName(*key) + ")");
        else
            *key = k;
    }
    // The game's outside links (store and social pages) open in the desktop's browser, through
    // xdg-open started with the link as its one argument (no shell).
    // (Not while watching a replay: what it opened was opened when it was played.)
    if (engine::HeadlessDevice* device = engine::headlessDevice(*world_); device && !options_.replay)
        device->launchLinks = true;
    // The window draws the UI every frame: its draw list is built at the draw step.
    if (engine::UiSystem* ui = engine::uiSystem(*world_)) ui->keepDrawList(true);
    if (engine::GhostFiles* ghosts = engine::ghostFiles(*world_)) {
        ghosts->setFolder(options_.ghostFolder);
        ghosts->setShown(settings_.ghostCars);
    }
    // Runs only once the window, input_ and world_ exist, because it uses all three. It gives the
    // input its point-to-pixel scale before the first event is handled.
    resized();
    // The game skips a screenshot number whose file is already in the folder (after a cleared save).
    if (engine::HeadlessRender* r = engine::headlessRender(*world_)) {
        // The quality level the player chose last time (kept in the settings, see step()).
        r->setQualityLevel(settings_.quality, true);
        // The folder and the recorder pointer are captured by value, so the callback does not
        // depend on this object's members.
        r->setCaptureFileCheck([dir = screenshotDir_, rec = recorder_](const std::string& fileName) {
            std::error_code ec;
            // With the error_code form a folder that cannot be read counts as "not taken" instead
            // of throwing out of the game's frame.
            const bool taken = std::filesystem::exists(std::filesystem::path(dir) / fileName, ec);
            // The answer comes from the disk: a replay answers as it was answered here.
            if (rec) rec->captureAnswered(fileName, taken);
            return taken;
        });
    }

    // Without sound audio_ stays null, so code using it has to check first.
    if (options_.sound) {
        audio_ = &DesktopAudio::install(*world_, {contentRoot + "/audio", engine::generatedAudioFolder()});
        audio_->setMasterVolume(settings_.masterVolume);
    }
    // These create GL resources and so need the context made current above. The two renderers hold
    // on to the textures and the font, which is why those are built first and released last.
    textures_ = std::make_unique<Textures>(contentRoot);
    font_ = std::make_unique<Font>(Font::defaultFile());
    scene_ = std::make_unique<SceneRenderer>(*textures_);
    ui_ = std::make_unique<UiRenderer>(*textures_, *font_);
    touch_ = TouchOverlay(settings_.touchControls);
    ui_->setHidden([this](const platform::Graphic& g) { return touch_.hides(g); });
    platform::log(std::string("window ") + std::to_string(width_) + "x" + std::to_string(height_) + ", " +
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + "; screenshots go to " +
                  screenshotDir_ + "; settings in " + settingsPath_);
}

// Saving the replay reads the world, so it comes before anything is torn down. The renderers go
// before the textures and font they were given, and the context is deleted only after every GL
// object is gone. Resetting the world also ends what recorder_ and audio_ point to.
DesktopApp::~DesktopApp() {
    if (recorder_ && recorder_->recording() && !options_.recordPath.empty()) {
        const std::string err = recorder_->save(*world_, options_.recordPath);
        platform::log(err.empty() ? "replay " + options_.recordPath : "replay: " + err);
    }
    if (options_.saveSettings) saveSettings();
    // GL objects go while the context is alive; the world (and its sound) after them.
    overlay_.reset();
    ui_.reset();
    scene_.reset();
    font_.reset();
    textures_.reset();
    world_.reset();
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
}

// Failures are only logged, so a read-only folder does not stop the game from starting or closing.
// The aside path is reported on its own, whether or not the save succeeded.
void DesktopApp::saveSettings() {
    std::string error, aside;
    if (!settings_.save(settingsPath_, error, &aside)) platform::log("settings: " + error);
    if (!aside.empty())
        platform::log("settings: " + settingsPath_ + " could not be read as settings: kept as " + aside +
                      ", and a new one written");
}

// An empty scene option means the first scene in the content's list. If that list is empty too,
// the empty name goes to loadSceneNow and its error text is returned.
std::string DesktopApp::start() {
    const std::string scene = options_.scene.empty() && !world_->content().scenes().empty()
                                  ? world_->content().scenes().front().name
                                  : options_.scene;
    // The replay's start state goes in before the scene loads, so that the scene is loaded on top
    // of it.
    if (options_.replay) options_.replay->applyStart(*world_);
    if (auto err = world_->loadSceneNow(scene)) return *err;
    if (recorder_ && !options_.recordPath.empty()) recorder_->start();
    // Remembered here so that step() logs a scene only when it changes. The clock is read after
    // the load, which keeps the loading time out of the first frame.
    lastScene_ = world_->activeSceneName();
    platform::log("scene " + lastScene_);
    lastTicks_ = SDL_GetPerformanceCounter();
    return "";
}

int DesktopApp::drawCalls() const {
    return scene_->drawCalls() + ui_->drawCalls();
}
int DesktopApp::piecesDrawn() const {
    return scene_->piecesDrawn();
}

void DesktopApp::resized() {
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Events arrive in window points while the game works in pixels. A window of 1280 points with
    // a drawable of 2560 pixels gives a scale of 2; a window side of 0 falls back to 1 and avoids
    // the division.
    input_->setScreen(ww > 0 ? static_cast<float>(width_) / ww : 1.0f,
                      wh > 0 ? static_cast<float>(height_) / wh : 1.0f, height_);
    // A replay keeps the screen it was recorded on (the window shows it scaled).
    if (!options_.replay) world_->setScreenSize(width_, height_);
    // The UI follows at once: laid out for the new size and its draw list rebuilt, so the frame
    // drawn next (also while the game is paused by focus loss) shows the new layout.
    if (engine::UiSystem* ui = engine::uiSystem(*world_)) ui->draw(*world_);
    // Only a windowed size is remembered, so the settings still hold the former window size after
    // a session in fullscreen.
    if (!settings_.fullscreen && ww > 0 && wh > 0) {
        settings_.windowWidth = ww;
        settings_.windowHeight = wh;
    }
}

// The flag flips before resized() runs, because resized() reads it. In the other order, entering
// fullscreen could store the full screen's size as the window size.
void DesktopApp::toggleFullscreen() {
    settings_.fullscreen = !settings_.fullscreen;
    SDL_SetWindowFullscreen(window_, settings_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    resized();
}

void DesktopApp::handleEvents() {
    SDL_Event e;
    // Drains the whole queue, so the world sees everything that happened since the last frame.
    // Quit and window events get past the debug overlay even if it claims them, otherwise closing
    // or resizing could be swallowed.
    while (SDL_PollEvent(&e)) {
        // While the overlay shows, it takes the events that are on it.
        if (overlayOn_ && overlay_ && overlay_->handle(e) && e.type != SDL_QUIT && e.type != SDL_WINDOWEVENT)
            continue;
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized();
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    // The key-up for a key held at this moment may go to another window, so
                    // everything is let go now rather than staying pressed.
                    input_->releaseAll();
                    if (settings_.pauseOnFocusLoss) focusPaused_ = true;
                    if (settings_.muteOnFocusLoss && audio_) audio_->setMuted(true);
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    focusPaused_ = false;
                    if (audio_) audio_->setMuted(false);
                    // The frame clock restarts here, so time spent away is not counted in the next
                    // frame.
                    lastTicks_ = SDL_GetPerformanceCounter();
                }
                break;
            case SDL_KEYDOWN:
                // Watching keys come first and end here when used. Others carry on, so fullscreen
                // and the debug overlay also work during a replay, while the record and report
                // keys are ruled out by their own tests.
                if (options_.replay && watchKey(e)) break;
                if (!e.key.repeat && !options_.replay && e.key.keysym.sym == recordKey_) {
                    toggleRecording();
                    break;
                }
                if (!e.key.repeat && !options_.replay && e.key.keysym.sym == reportKey_) {
                    writeBugReport();
                    break;
                }
                if (!e.key.repeat && (e.key.keysym.sym == SDLK_F11 ||
                                      (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
                    toggleFullscreen();
                    break;
                }
                if (!e.key.repeat && e.key.keysym.sym == SDLK_F1) {
                    if (!DebugOverlay::available()) {
                        platform::log("this build has no debug overlay (Dear ImGui was not installed)");
                    } else {
                        // Made on first use, then kept; later presses only flip overlayOn_.
                        if (!overlay_) overlay_ = std::make_unique<DebugOverlay>(window_, gl_);
                        overlayOn_ = !overlayOn_;
                    }
                }
                input_->handle(e);
                break;
            case SDL_MOUSEBUTTONDOWN:
                // A press on a hidden touch control presses nothing in the game (it shows the
                // controls again when they follow the device in use). While aiming the left
                // button fires and touches nothing, so it is never taken.
                if (e.button.button == SDL_BUTTON_LEFT && !input_->held(platform::KeyCode::Aim) &&
                    touch_.takePress(*world_, input_->toScreen(e.button.x, e.button.y),
                                     e.button.which == SDL_TOUCH_MOUSEID))
                    break;
                heldX_ = e.button.x;
                heldY_ = e.button.y;
                input_->handle(e);
                break;
            case SDL_MOUSEMOTION:
                // A held press dragged over a hidden touch control stays where it was for the
                // game (a hold-down pedal would take it); the look movement still counts.
                if (input_->pointerHeld() &&
                    touch_.onHidden(*world_, input_->toScreen(e.motion.x, e.motion.y))) {
                    // Only the absolute position is replaced. The event's relative motion is left
                    // as it came, and that is what turning the view relies on.
                    e.motion.x = heldX_;
                    e.motion.y = heldY_;
                } else {
                    heldX_ = e.motion.x;
                    heldY_ = e.motion.y;
                }
                input_->handle(e);
                break;
            default:
                input_->handle(e);
                break;
        }
    }
}

// Draws into whichever framebuffer is bound, so the caller picks the target: the window in step(),
// an off-screen buffer in writeCaptures(). The first size is that of the target; the UI also gets
// the window's size, which can be smaller for an enlarged capture.
void DesktopApp::render(int width, int height) {
    scene_->draw(*world_, width, height);
    ui_->draw(*world_, width, height, width_, height_, input_->pointer(), input_->pointerHeld());
    drawReticle();
}

void DesktopApp::updateReticle() {
    engine::HeadlessRender* r = engine::headlessRender(*world_);
    if (!r) return;
    const platform::RenderService::ReticleReport& report = r->reticle();
    const double now = world_->timeState().unscaledTime;
    // The hit count is compared with the last one seen, so several hits within one frame start one
    // marker and one sound. The count is then copied even if it went down, so hits after a reset
    // are noticed again. A hit at 10.0 s shows its marker until 10.3 s.
    if (report.hits > hitsSeen_) {
        hitMarkerUntil_ = now + kHitMarkerSeconds;
        if (audio_) audio_->playUi("hit_marker");
    }
    hitsSeen_ = report.hits;
    // Reported in the frame just run (the report comes from a per-frame step).
    const uint64_t frame = world_->timeState().frameCount;
    // A report from this frame or the one before counts as aiming: at frame 100, aimFrame 99 and
    // 100 show the crosshair and 98 does not. UINT64_MAX means no report and is ruled out first,
    // since adding 1 to it would wrap to 0.
    reticle_.shown = report.aimFrame != UINT64_MAX && report.aimFrame + 1 >= frame;
    reticle_.locked = reticle_.shown && report.locked;
    reticle_.hitMarker = reticle_.shown && now < hitMarkerUntil_;
}

void DesktopApp::drawReticle() {
    if (!reticle_.shown) return;
    using platform::Vector2;
    // Positions are in window pixels even when the picture goes to a larger capture.
    const float cx = width_ * 0.5f, cy = height_ * 0.5f;
    auto box = [](float x0, float y0, float x1, float y1) {
        return std::array<Vector2, 4>{Vector2{x0, y0}, Vector2{x0, y1}, Vector2{x1, y1}, Vector2{x1, y0}};
    };
    // Four strokes round a gap and a dot in the middle.
    constexpr float gap = 6, len = 12, half = 1;
    // Each arm starts 6 pixels from the centre, is 12 long and 2 thick. In a 1280 by 720 window
    // the centre is (640, 360), so the left arm spans x 622 to 634 and y 359 to 361.
    const std::vector<std::array<Vector2, 4>> cross = {box(cx - gap - len, cy - half, cx - gap, cy + half),
                                                       box(cx + gap, cy - half, cx + gap + len, cy + half),
                                                       box(cx - half, cy - gap - len, cx + half, cy - gap),
                                                       box(cx - half, cy + gap, cx + half, cy + gap + len),
                                                       box(cx - half, cy - half, cx + half, cy + half)};
    ui_->overlayQuads(cross,
                      reticle_.locked ? platform::Color{1, 0.2f, 0.15f, 1} : platform::Color{1, 1, 1, 0.9f});
    if (!reticle_.hitMarker) return;
    // The hit marker: four short diagonal strokes between the strokes of the cross.
    std::vector<std::array<Vector2, 4>> marks;
    constexpr float from = 9, to = 18, w = 1.4f;
    for (const Vector2 d : {Vector2{1, 1}, Vector2{-1, 1}, Vector2{-1, -1}, Vector2{1, -1}}) {
        // 0.70710678 is one over the square root of two and gives the diagonal unit length. n is
        // at right angles to it and half the stroke's width, so each stroke is 2.8 pixels wide and
        // runs from 9 to 18 pixels out from the centre. The corners are pushed in order round the
        // strip.
        const Vector2 u = d * 0.70710678f, n{-u.y * w, u.x * w};
        const Vector2 a{cx + u.x * from, cy + u.y * from}, b{cx + u.x * to, cy + u.y * to};
        marks.push_back({a - n, b - n, b + n, a + n});
    }
    ui_->overlayQuads(marks, {1, 0.9f, 0.4f, 1});
}

void DesktopApp::writeCaptures() {
    engine::HeadlessRender* r = engine::headlessRender(*world_);
    // A watched replay writes no pictures: its screenshots were taken when it was played.
    if (!r || options_.replay) return;
    const auto& caps = r->captures();
    // capturesDone_ persists between frames and indexes the game's growing list, so each request
    // is handled once. It also moves on after a failure, so a capture that cannot be written is
    // logged once and not tried every frame.
    for (; capturesDone_ < caps.size(); ++capturesDone_) {
        const engine::CaptureRequest& c = caps[capturesDone_];
        // The scene is drawn again at the enlarged size rather than scaled up: a superSize of 2 in
        // a 1280 by 720 window gives a 2560 by 1440 picture. The depth buffer carries stencil bits
        // because the UI's masks need them here as well.
        const int w = width_ * c.superSize, h = height_ * c.superSize;
        GLuint fbo = 0, color = 0, depth = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (ok) {
            render(w, h);
            // Rows are packed without padding, matching the buffer of w * h * 4 bytes.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // the screen is opaque
        }
        // The window's framebuffer is bound again whether or not the drawing worked, because
        // step() still draws the debug overlay on it and swaps.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &color);
        glDeleteRenderbuffers(1, &depth);
        glDeleteFramebuffers(1, &fbo);
        const std::string path = freePath(screenshotDir_, c.fileName);
        std::string error = "the frame could not be drawn off screen";
        if (ok && writePng(path, w, h, pixels, &error)) {
            screenshots_.push_back(path);
            platform::log("screenshot " + path);
        } else {
            platform::log("screenshot " + c.fileName + " could not be written to " + screenshotDir_ + ": " +
                          error);
        }
    }
}

// Averages the frame times and inverts the result, so a slow frame weighs by its length. 120
// frames of 16.7 ms read as 60 fps; an average of zero shows 0 instead of dividing.
void DesktopApp::drawFps() {
    if (frameTimes_.empty()) return;
    float sum = 0;
    for (float t : frameTimes_) sum += t;
    const float avg = sum / frameTimes_.size();
    char line[96];
    std::snprintf(line, sizeof line, "%.0f fps  %.1f ms  %d draw calls", avg > 0 ? 1.0f / avg : 0.0f,
                  avg * 1000, drawCalls());
    ui_->overlayText(8, static_cast<float>(height_) - 24, line, 16, {1, 1, 0.3f, 1});
}

bool DesktopApp::step() {
    handleEvents();
    // Checked straight after the events, so no further world frame runs once the window is closed.
    if (quit_ || world_->quitRequested()) return false;
    const platform::InputState& in = world_->inputState();
    SDL_ShowCursor(in.cursorVisible ? SDL_ENABLE : SDL_DISABLE);
    const bool locked = in.cursorLock == platform::CursorLockMode::Locked;
    // Relative mouse mode is switched only when it differs from what the game wants, while the
    // input is told the lock state every frame.
    if (static_cast<bool>(SDL_GetRelativeMouseMode()) != locked)
        SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    input_->setCursorLocked(locked);

    const uint64_t now = SDL_GetPerformanceCounter();
    // A fixed frame length replaces the measured time, which makes a run independent of the
    // machine's speed. Otherwise the counter difference is divided by the counter's frequency to
    // give seconds.
    float dt = options_.fixedFrame > 0 ? options_.fixedFrame
                                       : static_cast<float>(now - lastTicks_) / SDL_GetPerformanceFrequency();
    lastTicks_ = now;
    if (options_.replay) {
        // The debt counts replay frames owed. It grows by the speed on each pass, not by measured
        // time, and stands still while focus loss pauses the app.
        if (!focusPaused_) watchDebt_ += watchSpeed_;
        if (freeCam_) moveFreeCamera(std::clamp(dt, 0.0f, 0.1f));
        watchFrames();
    } else if (!focusPaused_) {
        // A long stall is cut to a third of a second, so a hang of 2 s advances the game by about
        // 0.33 s. frameTimes_ below still gets the full time, so the stall shows in the graph and
        // the average.
        world_->frame(std::clamp(dt, 0.0f, 1.0f / 3.0f));
    }
    // Copied every frame, so a quality change made in the game is in the settings whenever they
    // are saved.
    if (engine::HeadlessRender* r = engine::headlessRender(*world_)) settings_.quality = r->qualityLevel();
    updateReticle();
    // Keys played while the mouse holds a control down (a pedal, say) leave the controls shown.
    const DesktopInput::Use use = input_->takeUse();
    if (!input_->pointerHeld()) touch_.played(*world_, use.keys, use.axes);
    keyHints_ = touch_.hint(*world_, *input_);
    ui_->setStrip(keyHints_);
    frameTimes_.push_back(dt);
    if (frameTimes_.size() > 120) frameTimes_.pop_front();
    if (world_->activeSceneName() != lastScene_) {
        lastScene_ = world_->activeSceneName();
        platform::log("scene " + lastScene_);
    }

    if (options_.replay && freeCam_) {
        // The free camera looks through the main camera for this picture only: its own pose is
        // back before the next frame, so watching never changes what the replay plays.
        platform::Camera* cam = platform::Camera::main();
        platform::Transform* t = cam ? &cam->gameObject().transform() : nullptr;
        // The pose is saved and put back in local terms although it is set in world terms, so the
        // exact stored values return with no conversion through the parent. Without a main camera
        // both steps are skipped and the picture is drawn as usual.
        const platform::Vector3 pos = t ? t->localPosition() : platform::Vector3{};
        const platform::Quaternion rot = t ? t->localRotation() : platform::Quaternion{};
        if (t) {
            t->setPosition(camPos_);
            t->setRotation(platform::Quaternion::euler({camPitch_, camYaw_, 0}));
        }
        render(width_, height_);
        if (t) {
            t->setLocalPosition(pos);
            t->setLocalRotation(rot);
        }
    } else {
        render(width_, height_);
    }
    // These texts go onto the window only. writeCaptures() draws its own picture through render(),
    // so the frame rate does not appear in screenshots, while the crosshair does.
    if (options_.replay) drawWatchOverlay();
    if (settings_.showFps) drawFps();
    writeCaptures();
    if (overlayOn_ && overlay_) overlay_->draw(*world_, frameTimes_, drawCalls());
    SDL_GL_SwapWindow(window_);
    if (options_.seconds > 0 && world_->timeState().unscaledTime >= options_.seconds) return false;
    return !world_->quitRequested();
}

// Takes the first unused number from 1 up: with replay-1.yaml and replay-2.yaml present it returns
// replay-3.yaml, and a gap is filled first. Nothing is reserved, so the caller has to create the
// file or folder. Disk errors are not reported here; they show up when the caller writes.
std::string DesktopApp::freeFile(const std::string& folder, const std::string& stem,
                                 const std::string& ext) const {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (int n = 1;; ++n) {
        const std::string p = folder + "/" + stem + "-" + std::to_string(n) + ext;
        if (!std::filesystem::exists(p, ec)) return p;
    }
}

std::string DesktopApp::toggleRecording() {
    if (!recorder_) return "";
    if (!recorder_->recording()) {
        recorder_->start();
        platform::log("recording: started (from the load of " + world_->activeSceneName() + ")");
        return "";
    }
    // Without a place to write, the recording is not ended: the call logs the reason and returns
    // before reaching the recorder.
    if (options_.dataFolder.empty() && options_.recordPath.empty()) {
        platform::log("recording: no data folder to write it into");
        return "";
    }
    const std::string path = !options_.recordPath.empty()
                                 ? options_.recordPath
                                 : freeFile(options_.dataFolder + "/replays", "replay", ".yaml");
    const std::string err = recorder_->save(*world_, path);
    platform::log(err.empty() ? "recording: written to " + path : "recording: " + err);
    return err.empty() ? path : "";
}

std::string DesktopApp::writeBugReport() {
    if (!recorder_ || options_.dataFolder.empty()) {
        platform::log("bug report: no data folder to write it into");
        return "";
    }
    const std::string dir = freeFile(options_.dataFolder + "/reports", "report", "");
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The replay is written first and decides the outcome: if it fails, the report is given up. A
    // failed screenshot further down is only logged, and the rest is still written.
    std::string err =
        recorder_->save(*world_, dir + "/replay.yaml", engine::ReplayRecorder::Since::SceneLoad);
    if (!err.empty()) {
        platform::log("bug report: " + err);
        return "";
    }
    // The picture on the screen now, drawn again off screen as a capture is.
    {
        std::vector<unsigned char> pixels(static_cast<size_t>(width_) * height_ * 4);
        render(width_, height_);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
        std::string why;
        if (!writePng(dir + "/screenshot.png", width_, height_, pixels, &why))
            platform::log("bug report: no screenshot: " + why);
    }
    {
        const auto& lines = platform::Log::lines();
        std::ofstream log(dir + "/log.txt");
        // The length is tested before subtracting because the sizes are unsigned and would wrap
        // for a short log. With 800 lines the copy starts at line index 300.
        for (size_t i = lines.size() > 500 ? lines.size() - 500 : 0; i < lines.size(); ++i)
            log << lines[i] << '\n';
    }
    {
        std::ofstream set(dir + "/settings.yaml");
        // Written from the settings in memory, so changes not yet saved to the player's file are
        // included.
        set << settings_.text();
    }
    {
        std::ofstream about(dir + "/about.txt");
        about << "streetline " << engine::gameVersion() << "\nscene " << world_->activeSceneName()
              << "\nframe " << world_->timeState().frameCount << "\nreplay: streetline run " << dir << "\n";
    }
    platform::log("bug report: written to " + dir);
    std::printf("bug report: %s\n", dir.c_str());
    // Flushed so that the path appears at once, also when the output goes to a pipe.
    std::fflush(stdout);
    return dir;
}

// Returns true when the key was used for watching, which stops handleEvents() from passing it on.
// Repeats are refused, so holding Period steps one frame and holding Space does not flicker
// between paused and playing.
bool DesktopApp::watchKey(const SDL_Event& e) {
    if (e.key.repeat) return false;
    switch (e.key.keysym.sym) {
        case SDLK_SPACE:
            watchPaused_ = !watchPaused_;
            return true;
        case SDLK_PERIOD:
            // Stepping also pauses, so the replay stays on the frame it stepped to.
            watchPaused_ = true;
            watchStep_ = true;
            return true;
        case SDLK_1:
        case SDLK_2:
        case SDLK_3:
        case SDLK_4:
            // The digit keycodes follow each other, so the difference is the table index: key 3
            // gives index 2 and a speed of 2.
            watchSpeed_ = std::array<double, 4>{0.5, 1, 2, 4}[static_cast<size_t>(e.key.keysym.sym - SDLK_1)];
            return true;
        case SDLK_c:
            freeCam_ = !freeCam_;
            if (freeCam_) {
                platform::Camera* cam = platform::Camera::main();
                // The free camera starts from the main camera's position, pitch and yaw. Roll is
                // not taken over, as the pose is later rebuilt with a roll of 0.
                if (cam) {
                    camPos_ = cam->gameObject().transform().position();
                    const platform::Vector3 ea = cam->gameObject().transform().rotation().eulerAngles();
                    camPitch_ = ea.x;
                    camYaw_ = ea.y;
                }
            }
            return true;
        default:
            return false;
    }
}

void DesktopApp::moveFreeCamera(float dt) {
    const platform::Quaternion q = platform::Quaternion::euler({camPitch_, camYaw_, 0});
    const platform::Vector3 fwd = q * platform::Vector3{0, 0, 1}, right = q * platform::Vector3{1, 0, 0};
    // The keyboard is read straight from SDL, because the world's input is the recorded one while
    // watching.
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    // Units per second times the frame's length: at 60 frames a second 12 gives 0.2 units a frame.
    // step() caps dt at 0.1 s, so a stall moves the camera at most 4 units along one direction,
    // even with Shift held.
    const float speed = (keys[SDL_SCANCODE_LSHIFT] ? 40.0f : 12.0f) * dt;
    if (keys[SDL_SCANCODE_W]) camPos_ = camPos_ + fwd * speed;
    if (keys[SDL_SCANCODE_S]) camPos_ = camPos_ - fwd * speed;
    if (keys[SDL_SCANCODE_D]) camPos_ = camPos_ + right * speed;
    if (keys[SDL_SCANCODE_A]) camPos_ = camPos_ - right * speed;
    if (keys[SDL_SCANCODE_E]) camPos_.y += speed;
    if (keys[SDL_SCANCODE_Q]) camPos_.y -= speed;
    int mx = 0, my = 0;
    // Each call returns the movement since the previous one, so it is made even with the button
    // up. Otherwise all the movement in between would turn the camera at once when the button goes
    // down.
    const Uint32 buttons = SDL_GetRelativeMouseState(&mx, &my);
    if (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) {
        camYaw_ += mx * 0.2f;
        camPitch_ = std::clamp(camPitch_ + my * 0.2f, -89.0f, 89.0f);
    }
}

void DesktopApp::watchFrames() {
    if (watchDone_) return;
    int frames = 0;
    if (watchStep_) {
        frames = 1;
        watchStep_ = false;
    } else if (!watchPaused_) {
        // Only whole frames are played and the fraction is carried over. At speed 0.5 the debt
        // goes 0.5, then 1.0, so every second pass plays one frame; at speed 4 each pass plays
        // four.
        frames = static_cast<int>(watchDebt_);
    }
    if (!watchPaused_)
        watchDebt_ -= static_cast<int>(watchDebt_);
    else
        watchDebt_ = 0;
    try {
        // The replay supplies the frame length through the callback, so the world advances by
        // recorded time and not by the window's. A false result means the end was reached, and
        // watchDone_ then stops this loop and later calls.
        for (int i = 0; i < frames && !watchDone_; ++i)
            if (!options_.replay->playFrame(*world_, [this](float dt) { world_->frame(dt); })) {
                watchDone_ = true;
                platform::log("replay: the end (" + std::to_string(options_.replay->framesPlayed()) +
                              " frames, " + std::to_string(options_.replay->digestsChecked()) +
                              " digests equal)");
            }
    } catch (const engine::ReplayMismatch& e) {
        // A mismatch ends the watching but not the app: the last picture stays up, with the reason
        // drawn by drawWatchOverlay().
        watchDone_ = true;
        watchFailure_ = e.what();
        platform::log(std::string("replay: ") + e.what());
    }
}

void DesktopApp::drawWatchOverlay() {
    const engine::ReplayPlayback& p = *options_.replay;
    char head[160];
    std::snprintf(head, sizeof head, "replay %.2f s  frame %zu/%zu  x%g%s%s%s",
                  world_->timeState().unscaledTime, p.framesPlayed(), static_cast<size_t>(p.frameCount()),
                  watchSpeed_, watchPaused_ ? "  paused" : "", freeCam_ ? "  free camera" : "",
                  watchDone_ ? (watchFailure_.empty() ? "  end" : "  PARTED") : "");
    ui_->overlayText(8, 8 + 22, head, 16, {1, 1, 0.3f, 1});
    std::string line = "input:";
    // The pointer is null when there is no input to show, and the line then stays at "input:".
    // With input but nothing pressed or moved it says "none".
    if (const platform::InputState* in = p.lastInput()) {
        for (platform::KeyCode k : in->keysHeld) line += " " + std::string(platform::keyName(k));
        if (in->pointerHeld || !in->touches.empty()) {
            char b[64];
            std::snprintf(b, sizeof b, "  touch (%.0f, %.0f)", in->pointer.x, in->pointer.y);
            line += b;
        }
        static const char* axisNames[] = {"H", "V", "LX", "LY"};
        for (int i = 0; i < static_cast<int>(platform::InputAxis::Count); ++i)
            if (in->axes[i] != 0) {
                char b[32];
                std::snprintf(b, sizeof b, "  %s %.2f", axisNames[i], in->axes[i]);
                line += b;
            }
        if (line == "input:") line += " none";
    }
    ui_->overlayText(8, 8, line.c_str(), 16, {0.6f, 1, 0.6f, 1});
    if (!watchFailure_.empty()) ui_->overlayText(8, 8 + 44, watchFailure_.c_str(), 14, {1, 0.4f, 0.3f, 1});
    if (const platform::InputState* in = p.lastInput(); in && (in->pointerHeld || !in->touches.empty())) {
        // The recorded pointer is in the world's screen size, which a replay keeps, so it is
        // scaled to the window: x 960 on a screen 1920 wide lands at 640 in a window 1280 wide.
        // The lower bound of 1 guards the division.
        const float x = in->pointer.x * width_ / std::max(1, world_->screenWidth());
        const float y = in->pointer.y * height_ / std::max(1, world_->screenHeight());
        std::vector<std::array<platform::Vector2, 4>> dot = {
            {platform::Vector2{x - 6, y - 6}, platform::Vector2{x - 6, y + 6},
             platform::Vector2{x + 6, y + 6}, platform::Vector2{x + 6, y - 6}}};
        ui_->overlayQuads(dot, {0.3f, 1, 0.4f, 0.8f});
    }
}

// Only a failed start gives exit code 1. Quitting from the game, running out of time and closing
// the window all return 0.
int DesktopApp::run() {
    if (const std::string err = start(); !err.empty()) {
        platform::log("streetline: " + err);
        return 1;
    }
    while (step()) {
    }
    // The end time is tested again because step() returns only false, not the reason. A quit
    // request is named first, even if the time ran out in the same frame.
    const bool timeUp = options_.seconds > 0 && world_->timeState().unscaledTime >= options_.seconds;
    platform::log(world_->quitRequested() ? "quit"
                  : timeUp ? "stopped after " + std::to_string(static_cast<int>(options_.seconds)) + " s"
                           : "window closed");
    return 0;
}

}  // namespace desktop
