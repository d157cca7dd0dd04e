/*
 * Shows a debug window through Dear ImGui on its SDL2 and OpenGL 3 back ends, or, when
 * STREETLINE_HAS_IMGUI is not defined, supplies the same members as stubs so callers build either
 * way. The class has no fields: its state is ImGui's global context, which the constructor creates
 * and the destructor destroys. Events enter through handle, and each draw call builds and renders
 * one complete ImGui frame, reading the world's objects as they are at that moment.
 */
#include "desktop/DebugOverlay.h"

#ifdef STREETLINE_HAS_IMGUI
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/Values.h"
#include "engine/World.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#endif

namespace desktop {

#ifdef STREETLINE_HAS_IMGUI

bool DebugOverlay::available() {
    return true;
}

// The ImGui context has to exist before its settings and back ends are touched, and the OpenGL
// context must be current. The version string heads ImGui's shaders, so GLSL 3.30 has to be
// supported.
DebugOverlay::DebugOverlay(SDL_Window* window, void* glContext) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no layout file beside the game
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window, glContext);
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

// Tears down in reverse order: the back ends still need the ImGui context while they shut down.
DebugOverlay::~DebugOverlay() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool DebugOverlay::handle(const SDL_Event& e) {
    // ImGui is given every event, even those reported as not taken, so its record of held keys and
    // buttons stays complete.
    ImGui_ImplSDL2_ProcessEvent(&e);
    // ImGui updates the capture flags when a frame begins, so the answer reflects the overlay as
    // last drawn.
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
            return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return io.WantCaptureKeyboard;
        default:
            return false;
    }
}

namespace {

void objectTree(platform::GameObject& o) {
    // ImGui hides the text after "##" but uses the whole label as the node's identity, so the
    // address tells apart siblings of the same name. Renaming or deactivating an object changes
    // that identity, and its node loses its open state.
    const std::string label = o.name() + (o.activeSelf() ? "" : " (inactive)") + "##" +
                              std::to_string(reinterpret_cast<uintptr_t>(&o));
    // A closed node must not be popped, and nothing below it is visited, so the cost follows what
    // is unfolded.
    if (!ImGui::TreeNode(label.c_str())) return;
    for (platform::Component* c : o.components()) {
        const platform::TypeInfo& t = c->type();
        const std::string cl = t.name + "##" + std::to_string(reinterpret_cast<uintptr_t>(c));
        if (ImGui::TreeNode(cl.c_str())) {
            for (const platform::FieldInfo& f : t.fields) {
                const std::string v =
                    engine::formatValue(*f.type, f.address(static_cast<platform::Object*>(c)));
                // The value goes in as an argument, never as the format, so a percent sign in it
                // is printed as it is.
                ImGui::Text("%s: %s", f.name.c_str(), v.c_str());
            }
            ImGui::TreePop();
        }
    }
    for (platform::Transform* child : o.transform().children()) objectTree(child->gameObject());
    ImGui::TreePop();
}

}  // namespace

void DebugOverlay::draw(engine::World& world, const std::deque<float>& frameTimes, int drawCalls) {
    // Both back ends must start their frame before ImGui::NewFrame, which uses the display size
    // and input they supply.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(10, 40), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(420, 520), ImGuiCond_FirstUseEver);
    ImGui::Begin("Streetline debug (F1)");
    // A deque is not contiguous and PlotLines wants a plain array, hence the copy, which is also
    // where seconds become milliseconds.
    std::vector<float> ms(frameTimes.begin(), frameTimes.end());
    for (float& t : ms) t *= 1000.0f;
    float avg = 0;
    for (float t : ms) avg += t;
    avg = ms.empty() ? 0 : avg / ms.size();
    // Cuts to one decimal without rounding: 16.67 becomes 166, then 16.6, printed as "16.60 ms".
    const std::string caption = std::to_string(static_cast<int>(avg * 10) / 10.0).substr(0, 5) + " ms";
    ImGui::PlotLines("frame time", ms.data(), static_cast<int>(ms.size()), 0, caption.c_str(), 0.0f, 50.0f,
                     ImVec2(0, 60));
    ImGui::Text("draw calls %d, time scale %.5g", drawCalls, world.timeState().timeScale);
    ImGui::Separator();
    ImGui::Text("scene \"%s\" (number %d)", world.activeSceneName().c_str(), world.activeSceneIndex());
    if (ImGui::CollapsingHeader("load a scene")) {
        for (const auto& s : world.content().scenes())
            if (ImGui::Selectable(s.name.c_str(), s.name == world.activeSceneName())) world.loadScene(s.name);
    }
    if (ImGui::CollapsingHeader("objects", ImGuiTreeNodeFlags_DefaultOpen)) {
        for (platform::GameObject* root : world.roots()) objectTree(*root);
    }
    // End is required for every Begin, even when the window is collapsed.
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

#else

bool DebugOverlay::available() {
    return false;
}
DebugOverlay::DebugOverlay(SDL_Window*, void*) {}
DebugOverlay::~DebugOverlay() = default;
// Claims no event, so all input stays with the caller.
bool DebugOverlay::handle(const SDL_Event&) {
    return false;
}
void DebugOverlay::draw(engine::World&, const std::deque<float>&, int) {}

#endif

}  // namespace desktop
