/*
 * Writes PNG pictures of a running scenario: the game's frame on request or on failure, and a
 * top-down map per scene. OffscreenGl supplies a context without a window and a framebuffer to
 * draw into and read back. During the run, frame() and expectation() collect the player's trail
 * and checks, and collect() copies the scene's shapes into snapshot_. drawMap() works from these
 * copies alone, so it can still draw a scene the world has already left. bind() comes before
 * drawing, and write() reads back whatever was bound last.
 */
#include "desktop/Pictures.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "desktop/Font.h"
#include "desktop/SceneRenderer.h"
#include "desktop/Screenshots.h"
#include "desktop/Textures.h"
#include "desktop/UiRenderer.h"
#include "engine/Content.h"
#include "engine/World.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Renderer.h"

namespace desktop {

using platform::Color;
using platform::Vector2;
using platform::Vector3;
namespace fs = std::filesystem;

// ---- OffscreenGl ----

OffscreenGl::OffscreenGl() {
    // The platform display call is an EGL extension, so its address is asked for at run time and
    // may be missing.
    auto getDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay) throw std::runtime_error("no picture without a display: EGL cannot pick a platform");
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        throw std::runtime_error("no picture without a display: EGL's surfaceless platform is not there");
    display_ = display;
    // EGL creates OpenGL ES contexts unless told otherwise, so the API must be chosen before the
    // context is made.
    if (!eglBindAPI(EGL_OPENGL_API)) throw std::runtime_error("no picture: EGL offers no desktop OpenGL");
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    eglChooseConfig(display, configAttributes, &config, 1, &configs);
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext context =
        eglCreateContext(display, configs > 0 ? config : nullptr, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        eglTerminate(display);
        throw std::runtime_error("no picture: no OpenGL 3.3 context on EGL");
    }
    context_ = context;
    // With no surface there is no default framebuffer to draw into; pictures go to the framebuffer
    // object that bind() sets up.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(display, context);
        eglTerminate(display);
        throw std::runtime_error("no picture: the OpenGL context cannot draw without a surface");
    }
}

// The framebuffer and its buffers belong to the context, so they go first, then the context, then
// the display connection.
OffscreenGl::~OffscreenGl() {
    if (framebuffer_) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &color_);
        glDeleteRenderbuffers(1, &depth_);
    }
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    eglTerminate(display_);
}

// Makes the context current on each call, so a caller may use GL right afterwards. Storage is
// reallocated only when the size changes; at the same size the previous picture is still there
// until something clears it. The size is remembered after the completeness check, so one that
// failed is set up again on the next call.
void OffscreenGl::bind(int width, int height) {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
    if (!framebuffer_) {
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(1, &color_);
        glGenRenderbuffers(1, &depth_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (width != width_ || height != height_) {
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("no picture: the offscreen target of " + std::to_string(width) + "x" +
                                     std::to_string(height) + " is incomplete");
        width_ = width;
        height_ = height;
    }
    glViewport(0, 0, width, height);
}

// Returns four bytes per pixel with the bottom row first, as OpenGL reads them. The size is the
// one last given to bind(), and that target must still be bound.
std::vector<unsigned char> OffscreenGl::read() const {
    std::vector<unsigned char> pixels(static_cast<size_t>(width_) * height_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The picture is opaque, whatever alpha the drawing left behind.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return pixels;
}

// ---- ScenarioPictures ----

namespace {

// The longer side of the padded map area in pixels, before a narrow map is widened and without the
// legend.
constexpr int kMapMaxSide = 1400;
constexpr float kMapMinWidth = 720;
constexpr float kTrailStep = 0.5f;  // metres between trail points
constexpr float kTrailJump = 15.0f;
constexpr int kSnapshotFrames = 30;  // the map's look is taken again this often (and at each check)

using Quad = std::array<Vector2, 4>;

// The footprint of a collider on the ground (x, z), as four corners, and whether it is flat (under
// half a metre tall: a floor or a road slab, drawn below the walls); false for a shape without one.
bool footprint(const platform::Collider& c, std::array<Vector3, 4>& out, bool& flat) {
    const platform::Transform& t = c.transform();
    Vector3 half;
    float tall = 0;
    if (auto* b = dynamic_cast<const platform::BoxCollider*>(&c)) {
        half = {b->size.x / 2, 0, b->size.z / 2};
        tall = b->size.y;
    } else if (auto* s = dynamic_cast<const platform::SphereCollider*>(&c)) {
        // Round shapes are drawn as the square that encloses their circle.
        half = {s->radius, 0, s->radius};
        tall = 2 * s->radius;
    } else if (auto* k = dynamic_cast<const platform::CapsuleCollider*>(&c)) {
        half = {k->radius, 0, k->radius};
        tall = k->height;
    } else {
        return false;
    }
    // The object's vertical scale counts: a box 0.4 tall is flat at scale 1, but at scale 2 it is
    // 0.8 tall and drawn as a wall.
    flat = tall * t.lossyScale().y < 0.5f;
    const Vector3 o = c.center;
    out = {t.transformPoint({o.x - half.x, o.y, o.z - half.z}),
           t.transformPoint({o.x - half.x, o.y, o.z + half.z}),
           t.transformPoint({o.x + half.x, o.y, o.z + half.z}),
           t.transformPoint({o.x + half.x, o.y, o.z - half.z})};
    return true;
}

// Gives the corners in the same order round the rectangle as footprint() does. That order matters:
// outline() joins neighbours, and drawMap() takes corners 0 and 2 as opposite ones.
bool roadOrGround(const platform::Renderer& r, std::array<Vector3, 4>& out) {
    if (r.shape != platform::RenderShape::Road && r.shape != platform::RenderShape::Plane) return false;
    const platform::Transform& t = r.transform();
    const Vector3 h{r.size.x / 2, 0, r.size.z / 2};
    out = {t.transformPoint({-h.x, 0, -h.z}), t.transformPoint({-h.x, 0, h.z}),
           t.transformPoint({h.x, 0, h.z}), t.transformPoint({h.x, 0, -h.z})};
    return true;
}

// The points of every list named like a path or a route ("points", "waypoints", "route", "path")
// of a component, in order: objects (their positions) or positions in the component's own space.
void pathsOf(const platform::Component& c, std::vector<std::vector<Vector3>>& out) {
    // Finds paths through the type's field descriptions, so a component needs no code of its own
    // to show up on the map. Fields that are not lists of objects or positions are passed over,
    // whatever their name.
    for (const platform::FieldInfo& f : c.type().fields) {
        if (f.name != "points" && f.name != "waypoints" && f.name != "route" && f.name != "path") continue;
        const platform::TypeDesc* d = f.type;
        if (!d || d->kind != platform::Kind::Vector || !d->element) continue;
        const platform::TypeDesc* e = d->element;
        const bool objects =
            e->kind == platform::Kind::Ref && e->refTarget == platform::RefTarget::GameObject;
        if (!objects && e->kind != platform::Kind::Vector3) continue;
        // The field accessor wants a non-const object; the values are only read here.
        void* v = f.address(const_cast<platform::Object*>(static_cast<const platform::Object*>(&c)));
        std::vector<Vector3> points;
        for (size_t i = 0, n = d->vectorSize(v); i < n; ++i) {
            void* item = d->vectorAt(v, i);
            if (!objects) {
                points.push_back(c.transform().transformPoint(*static_cast<const Vector3*>(item)));
            } else if (auto* o = dynamic_cast<platform::GameObject*>(e->getRef(item))) {
                // A reference that yields no object is left out, and its neighbours are then
                // joined directly.
                points.push_back(o->transform().position());
            }
        }
        // A single point makes no line, so it is dropped.
        if (points.size() >= 2) out.push_back(std::move(points));
    }
}

// Maps the ground to picture pixels: x runs right, z runs up, and height is ignored. With minX -10
// and a scale of 20, a point at x 5 lands on pixel 300.
struct MapView {
    float minX = 0, minZ = 0, scale = 1;
    int width = 0, height = 0;
    Vector2 at(Vector3 p) const { return {(p.x - minX) * scale, (p.z - minZ) * scale}; }
};

Quad quadOf(const MapView& v, const std::array<Vector3, 4>& c) {
    return {v.at(c[0]), v.at(c[1]), v.at(c[2]), v.at(c[3])};
}

// A line as a rectangle, with half the width on either side. From (0,0) to (10,0) at width 2 the
// corners are (0,-1), (10,-1), (10,1) and (0,1). Points that coincide get a made-up direction,
// which avoids dividing by zero.
Quad segment(Vector2 a, Vector2 b, float width) {
    Vector2 d = b - a;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len < 1e-4f)
        d = {1, 0};
    else
        d = {d.x / len, d.y / len};
    const Vector2 n{-d.y * width / 2, d.x * width / 2};
    return {a - n, b - n, b + n, a + n};
}

Quad dot(Vector2 p, float r) {
    return {Vector2{p.x - r, p.y - r}, Vector2{p.x - r, p.y + r}, Vector2{p.x + r, p.y + r},
            Vector2{p.x + r, p.y - r}};
}

// The lines are centred on the edges, so half their width lies outside the shape; the modulo joins
// the last corner to the first.
void outline(std::vector<Quad>& out, const Quad& q, float width) {
    for (int i = 0; i < 4; ++i) out.push_back(segment(q[i], q[(i + 1) % 4], width));
}

}  // namespace

ScenarioPictures::ScenarioPictures(std::string folder, const std::string& scenarioFile)
    : folder_(std::move(folder)), base_(fs::path(scenarioFile).stem().string()) {
    // Errors from creating the folder are not thrown; the check after it decides, so a folder that
    // already exists is fine.
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (!fs::is_directory(folder_, ec))
        throw std::runtime_error("pictures: cannot make the folder " + folder_);
    gl_ = std::make_unique<OffscreenGl>();
}

ScenarioPictures::~ScenarioPictures() {
    // GL objects go while the context is current.
    if (gl_) gl_->bind(std::max(gl_->width(), 1), std::max(gl_->height(), 1));
    // The UI renderer was built on the textures and the font, and the scene renderer on the
    // textures, so the users go before what they use. The context goes last.
    ui_.reset();
    scene_.reset();
    font_.reset();
    textures_.reset();
    gl_.reset();
}

// Runs once, at the first call that has a world, because the textures need its content root.
// scene_ doubles as the mark that this is done. The small bind() is there to make the context
// current before GL objects are created; the real size comes later.
void ScenarioPictures::ready(engine::World& world) {
    if (scene_) return;
    gl_->bind(16, 16);
    textures_ = std::make_unique<Textures>(world.content().root());
    font_ = std::make_unique<Font>(Font::defaultFile());
    scene_ = std::make_unique<SceneRenderer>(*textures_);
    ui_ = std::make_unique<UiRenderer>(*textures_, *font_);
}

// Leaves `at` untouched when there is no player.
bool ScenarioPictures::playerAt(engine::World& world, Vector3& at) const {
    platform::GameObject* p = world.findWithTag("Player");
    if (!p) return false;
    at = p->transform().position();
    return true;
}

void ScenarioPictures::frame(engine::World& world) {
    const std::string& scene = world.activeSceneName();
    // A scene left: its map, from what it looked like a moment before (at most kSnapshotFrames).
    if (scene != snapshot_.scene) {
        // The map must be drawn before collect(), which overwrites snapshot_ with the new scene. A
        // scene the player was never recorded in gets no map here.
        if (!snapshot_.scene.empty() && visited(snapshot_.scene)) drawMap();
        collect(world);
        framesSinceSnapshot_ = 0;
    } else if (++framesSinceSnapshot_ >= kSnapshotFrames) {
        collect(world);
        framesSinceSnapshot_ = 0;
    }
    Vector3 at;
    if (!playerAt(world, at)) return;
    // Thins the trail: a player moving 0.1 metres a frame adds a point about every fifth frame,
    // and one standing still adds none. The first point in a new scene is added wherever it lies.
    if (!trail_.empty() && trail_.back().scene == scene && (trail_.back().at - at).magnitude() < kTrailStep)
        return;
    trail_.push_back({scene, at, {}, false});
}

void ScenarioPictures::expectation(engine::World& world, const std::string& place) {
    lastPlace_ = place;
    collect(world);
    framesSinceSnapshot_ = 0;
    Vector3 at;
    if (!playerAt(world, at)) return;
    // The label is what follows the last colon, so a place such as "drive.txt:12" is shown as
    // "12"; without a colon the whole place is used.
    const size_t colon = place.rfind(':');
    checks_.push_back(
        {world.activeSceneName(), at, colon == std::string::npos ? place : place.substr(colon + 1), false});
}

void ScenarioPictures::picture(engine::World& world, const std::string& name) {
    drawFrame(world, base_ + "-" + name + ".png");
}

void ScenarioPictures::failure(engine::World& world, const std::string& message) {
    // The failing check is the last expect block begun, when the message names its line.
    if (!checks_.empty() && !lastPlace_.empty() && message.rfind(lastPlace_ + ":", 0) == 0)
        checks_.back().failed = true;
    collect(world);
    drawFrame(world, base_ + "-failure.png");
}

void ScenarioPictures::finished(engine::World& world, bool) {
    collect(world);
    // The scene the run ended in has its map when the player was in it, or when no scene had one.
    if (visited(snapshot_.scene) || mapsWritten_ == 0) drawMap();
}

// Trail points and checks are both recorded only when a player was found, so either one shows that
// the player was in the scene.
bool ScenarioPictures::visited(const std::string& scene) const {
    for (const Mark& m : trail_)
        if (m.scene == scene) return true;
    for (const Mark& m : checks_)
        if (m.scene == scene) return true;
    return false;
}

// Width and height must be those of the last bind(), since read() sizes its pixels by that. The
// path joins written_ only once the file is written; a failure throws.
void ScenarioPictures::write(const std::string& file, int width, int height) {
    const std::string path = (fs::path(folder_) / file).string();
    std::string error;
    if (!writePng(path, width, height, gl_->read(), &error))
        throw std::runtime_error("cannot write " + path + ": " + error);
    written_.push_back(path);
}

void ScenarioPictures::drawFrame(engine::World& world, const std::string& file) {
    ready(world);
    // Tiny or zero screen sizes are raised to 16, so the target can be allocated.
    const int w = std::max(world.screenWidth(), 16), h = std::max(world.screenHeight(), 16);
    gl_->bind(w, h);
    // The UI renderer reads the draw list, built for this frame on its first read.
    scene_->draw(world, w, h);
    ui_->draw(world, w, h, w, h, {}, false);
    glFinish();
    write(file, w, h);
}

void ScenarioPictures::collect(engine::World& world) {
    // Nothing is drawn here, but drawMap() has no world to call ready() with. Since collect()
    // fills the snapshot, the renderers exist by the time a map is drawn from it.
    ready(world);
    MapData& d = snapshot_;
    d = MapData{};
    d.scene = world.activeSceneName();
    for (platform::GameObject* o : world.objects()) {
        if (!o->activeInHierarchy()) continue;
        for (platform::Component* c : o->components()) {
            std::array<Vector3, 4> q;
            if (auto* col = dynamic_cast<platform::Collider*>(c)) {
                bool flat = false;
                if (!col->enabled() || !footprint(*col, q, flat)) continue;
                // Triggers are sorted out before the flat test, so a thin trigger is still shown
                // as a trigger and not as floor.
                if (col->isTrigger) {
                    d.triggers.push_back({q, false, o->name()});
                } else if (flat) {
                    // Flat colliders share the road's colour, under the walls.
                    d.ground.push_back({q, true});
                } else {
                    // The body may sit on a parent object. A kinematic body, or none at all, makes
                    // the collider count as fixed.
                    const platform::Rigidbody* rb = o->getComponentInParent<platform::Rigidbody>();
                    d.solids.push_back({q, rb && !rb->isKinematic, {}});
                }
            } else if (auto* r = dynamic_cast<platform::Renderer*>(c)) {
                if (r->isVisible() && roadOrGround(*r, q))
                    d.ground.push_back({q, r->shape == platform::RenderShape::Road});
            } else {
                pathsOf(*c, d.paths);
            }
        }
    }
}

void ScenarioPictures::drawMap() {
    const MapData& d = snapshot_;
    const std::string& scene = d.scene;
    const auto& ground = d.ground;
    const auto& solids = d.solids;
    const auto& triggers = d.triggers;
    const auto& paths = d.paths;
    using Shape = MapData::Shape;
    std::string name = scene;
    // Characters that may not suit a file name become underscores: "Level 1" gives "Level_1".
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    const std::string file = base_ + "-map-" + name + ".png";
    // The map covers what was built and walked, not an endless ground plane.
    float minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
    // Widens the bounds to take in a point. They start inverted at infinity, so the first point
    // sets all four.
    auto grow = [&](Vector3 p) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    };
    for (const Shape& s : solids)
        for (const Vector3& p : s.corners) grow(p);
    for (const Shape& s : triggers)
        for (const Vector3& p : s.corners) grow(p);
    for (const auto& path : paths)
        for (const Vector3& p : path) grow(p);
    for (const Mark& m : trail_)
        if (m.scene == scene) grow(m.at);
    // With no point at all the bounds are still inverted, and the map falls back to 20 by 20
    // metres round the origin.
    if (!(minX <= maxX)) minX = minZ = -10, maxX = maxZ = 10;
    // The margin is a twentieth of the longer side and at least half a metre, so a scene of a
    // single point still has an area to divide by.
    const float pad = std::max({maxX - minX, maxZ - minZ, 10.0f}) * 0.05f;
    minX -= pad, maxX += pad, minZ -= pad, maxZ += pad;
    MapView view;
    view.scale = kMapMaxSide / std::max(maxX - minX, maxZ - minZ);
    // Wide enough for the legend: a tall, narrow scene gets more ground on both sides.
    if ((maxX - minX) * view.scale < kMapMinWidth) {
        // For 20 by 100 metres the scale is 14 and the width 280 pixels. 720 / 14 = 51.4 metres
        // are needed, so each side gets 15.7 more; the scale itself stays.
        const float more = (kMapMinWidth / view.scale - (maxX - minX)) / 2;
        minX -= more, maxX += more;
    }
    // The view's origin is set only now, after the widening, or everything would sit too far to
    // the left.
    view.minX = minX, view.minZ = minZ;
    view.width = std::max(64, static_cast<int>(std::ceil((maxX - minX) * view.scale)));
    view.height = std::max(64, static_cast<int>(std::ceil((maxZ - minZ) * view.scale)));
    const int legend = 84;
    // The legend is a strip above the map, so map pixels start at 0 and need no offset.
    gl_->bind(view.width, view.height + legend);
    glClearColor(0.13f, 0.2f, 0.12f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    ui_->beginOverlay(view.width, view.height + legend);

    // One list is filled and emptied again for each colour. The order of the batches is the
    // stacking order: plain ground, roads, walls, moving bodies, triggers, paths, trail and
    // checks, each over the ones before.
    std::vector<Quad> quads;
    for (const auto& g : ground)
        if (!g.road) quads.push_back(quadOf(view, g.corners));
    ui_->overlayQuads(quads, {0.24f, 0.33f, 0.2f, 1});
    quads.clear();
    for (const auto& g : ground)
        if (g.road) quads.push_back(quadOf(view, g.corners));
    ui_->overlayQuads(quads, {0.3f, 0.3f, 0.33f, 1});
    quads.clear();
    for (const Shape& s : solids)
        if (!s.moving) quads.push_back(quadOf(view, s.corners));
    ui_->overlayQuads(quads, {0.55f, 0.6f, 0.68f, 1});
    quads.clear();
    for (const Shape& s : solids)
        if (s.moving) quads.push_back(quadOf(view, s.corners));
    ui_->overlayQuads(quads, {0.95f, 0.55f, 0.15f, 1});
    quads.clear();
    for (const Shape& s : triggers) quads.push_back(quadOf(view, s.corners));
    // The fill is faint so that what lies inside a trigger stays visible; the stronger outline
    // marks its edge.
    ui_->overlayQuads(quads, {1, 0.9f, 0.2f, 0.22f});
    quads.clear();
    for (const Shape& s : triggers) outline(quads, quadOf(view, s.corners), 2);
    ui_->overlayQuads(quads, {1, 0.9f, 0.2f, 0.9f});
    quads.clear();
    for (const auto& path : paths) {
        // Joins each point to the next without closing the loop; the last point is not joined back
        // to the first.
        for (size_t i = 0; i + 1 < path.size(); ++i)
            quads.push_back(segment(view.at(path[i]), view.at(path[i + 1]), 2));
        for (const Vector3& p : path) quads.push_back(dot(view.at(p), 3));
    }
    ui_->overlayQuads(quads, {0.3f, 0.85f, 1, 0.85f});
    quads.clear();
    const Mark* last = nullptr;
    for (const Mark& m : trail_) {
        if (m.scene != scene) continue;
        // A move of more than kTrailJump in one frame is a placing (a start, a restart), not a drive.
        if (last && (m.at - last->at).magnitude() < kTrailJump)
            quads.push_back(segment(view.at(last->at), view.at(m.at), 3));
        // Moves on even after a jump, so the trail is interrupted there and goes on from the new
        // place.
        last = &m;
    }
    ui_->overlayQuads(quads, {1, 0.25f, 0.85f, 1});
    quads.clear();
    for (const Mark& m : checks_)
        if (m.scene == scene && !m.failed) quads.push_back(dot(view.at(m.at), 5));
    ui_->overlayQuads(quads, {1, 1, 1, 1});
    quads.clear();
    // Failed checks come last and larger, 18 pixels across against 10, so a passed check at the
    // same spot cannot hide one.
    for (const Mark& m : checks_)
        if (m.scene == scene && m.failed) quads.push_back(dot(view.at(m.at), 9));
    ui_->overlayQuads(quads, {1, 0.15f, 0.1f, 1});

    // Names: triggers at their centre, checks beside their dot (by line).
    for (const Shape& s : triggers) {
        // The middle of two opposite corners is the centre even when the trigger is rotated.
        Vector3 c = (s.corners[0] + s.corners[2]) * 0.5f;
        const Vector2 p = view.at(c);
        ui_->overlayText(p.x + 4, p.y, s.name.c_str(), 13, {1, 0.95f, 0.6f, 1});
    }
    for (const Mark& m : checks_) {
        if (m.scene != scene) continue;
        const Vector2 p = view.at(m.at);
        ui_->overlayText(p.x + 7, p.y - 6, m.label.c_str(), 12,
                         m.failed ? Color{1, 0.4f, 0.35f, 1} : Color::white());
    }
    // The legend, along the top.
    quads = {Quad{Vector2{0, static_cast<float>(view.height)},
                  Vector2{0, static_cast<float>(view.height + legend)},
                  Vector2{static_cast<float>(view.width), static_cast<float>(view.height + legend)},
                  Vector2{static_cast<float>(view.width), static_cast<float>(view.height)}}};
    // The strip is opaque and drawn after the names, so a label reaching past the map's top edge
    // does not run into the legend.
    ui_->overlayQuads(quads, {0.05f, 0.05f, 0.07f, 1});
    // The width given is that of the picture, margins and widening included: the 20 metre scene
    // above reads as 51 m across.
    const std::string title = base_ + ": scene \"" + scene + "\", north up, " +
                              std::to_string(static_cast<int>(std::lround(maxX - minX))) + " m across";
    ui_->overlayText(10, static_cast<float>(view.height + 54), title.c_str(), 16, Color::white());
    ui_->overlayText(10, static_cast<float>(view.height + 30),
                     "dark grey: roads and floors   light grey: fixed colliders   orange: moving bodies", 12,
                     {0.8f, 0.8f, 0.8f, 1});
    ui_->overlayText(
        10, static_cast<float>(view.height + 10),
        "yellow: triggers   blue: paths   pink: the player's trail   white: checks (line)   red: the "
        "failing check",
        12, {0.8f, 0.8f, 0.8f, 1});
    glFinish();
    write(file, view.width, view.height + legend);
    // finished() looks at this count: while it is zero, the last scene gets a map even if no
    // player was seen in it.
    ++mapsWritten_;
}

}  // namespace desktop
