/*
 * Forwards the static calls of game code, and the suspension of waiting routines, to whichever
 * world is current. Apart from a few checks and conversions each call goes through
 * Runtime::require(), so it reads the world afresh and throws when none runs. Key, touch and
 * pointer queries read the snapshot that the world returns from input(), and the cursor setters
 * write into that same snapshot.
 */
#include "platform/core/Runtime.h"

#include <stdexcept>

#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneManager.h"

namespace platform {

// A world that has already been replaced as current must not clear its successor, hence the
// comparison. The version still moves on in both cases: a later world could be allocated at this
// address, and a cached look-up that compares pointer and version would otherwise take it for this
// one.
Runtime::~Runtime() {
    if (current_ == this) current_ = nullptr;
    structureChanged();
}

Runtime& Runtime::require() {
    if (!current_) throw std::logic_error("no running world");
    return *current_;
}

// ---- static facades -------------------------------------------------------------------------

float Time::time() {
    // The clock is kept as a double and narrowed only here, so rounding does not build up in it.
    // The float result still grows coarse: from 131072 seconds on, neighbouring values lie 1/64
    // second apart.
    return static_cast<float>(Runtime::require().timeState().time);
}
float Time::unscaledTime() {
    return static_cast<float>(Runtime::require().timeState().unscaledTime);
}
float Time::deltaTime() {
    return Runtime::require().timeState().deltaTime;
}
float Time::unscaledDeltaTime() {
    return Runtime::require().timeState().unscaledDeltaTime;
}
float Time::smoothDeltaTime() {
    return Runtime::require().timeState().smoothDeltaTime;
}
float Time::fixedDeltaTime() {
    return Runtime::require().timeState().fixedDeltaTime;
}
void Time::setFixedDeltaTime(float seconds) {
    Runtime::require().setFixedDeltaTime(seconds);
}
float Time::timeScale() {
    return Runtime::require().timeState().timeScale;
}
void Time::setTimeScale(float scale) {
    Runtime::require().setTimeScale(scale);
}
uint64_t Time::frameCount() {
    return Runtime::require().timeState().frameCount;
}

// The promise's id must be set before the first resume, which is possible because a Routine starts
// suspended. Returning void keeps the coroutine suspended and gives control back to whoever
// resumed it.
void WaitSeconds::await_suspend(Routine::Handle h) const {
    Runtime::require().suspendRoutine(h.promise().id, seconds, false);
}
// The flag, not the zero, selects the next frame: waitSeconds(0) passes the same zero with false.
void NextFrame::await_suspend(Routine::Handle h) const {
    Runtime::require().suspendRoutine(h.promise().id, 0.0f, true);
}

int Screen::width() {
    return Runtime::require().screenWidth();
}
int Screen::height() {
    return Runtime::require().screenHeight();
}

int32_t Random::range(int32_t minInclusive, int32_t maxExclusive) {
    return Runtime::require().random().range(minInclusive, maxExclusive);
}
float Random::range(float min, float max) {
    return Runtime::require().random().range(min, max);
}
float Random::value() {
    return Runtime::require().random().value();
}
void Random::setSeed(uint64_t seed) {
    Runtime::require().random().setSeed(seed);
}

void SceneManager::loadScene(std::string_view name) {
    Runtime::require().loadScene(name);
}
void SceneManager::loadScene(int index) {
    Runtime::require().loadScene(index);
}
std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(std::string_view name) {
    return Runtime::require().loadSceneAsync(name);
}
std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(int index) {
    return Runtime::require().loadSceneAsync(index);
}
const std::string& SceneManager::activeSceneName() {
    return Runtime::require().activeSceneName();
}
int SceneManager::activeSceneIndex() {
    return Runtime::require().activeSceneIndex();
}
int SceneManager::sceneCount() {
    return Runtime::require().sceneCount();
}

namespace {
template <class C>
bool contains(const C& c, KeyCode k) {
    for (KeyCode x : c)
        if (x == k) return true;
    return false;
}
// Cursor state is written by game code between snapshots, so it lives in the snapshot the
// runtime keeps; the runtime copies it forward from frame to frame.
InputState& mutableInput() {
    return const_cast<InputState&>(Runtime::require().input());
}
}  // namespace

bool Input::getKeyDown(KeyCode key) {
    return contains(Runtime::require().input().keysDown, key);
}
bool Input::getKeyUp(KeyCode key) {
    return contains(Runtime::require().input().keysUp, key);
}
bool Input::getKey(KeyCode key) {
    return contains(Runtime::require().input().keysHeld, key);
}
int Input::touchCount() {
    return static_cast<int>(Runtime::require().input().touches.size());
}
// The reference points into the snapshot's own list, so copy the touch to keep it beyond the
// frame. With two touches, 0 and 1 are valid and 2 throws.
const Touch& Input::getTouch(int index) {
    const auto& t = Runtime::require().input().touches;
    if (index < 0 || static_cast<size_t>(index) >= t.size())
        throw std::out_of_range("no touch at that index");
    return t[static_cast<size_t>(index)];
}
Vector2 Input::mousePosition() {
    return Runtime::require().input().pointer;
}
// Only button 0 maps to the pointer. Other buttons give false before the world is asked for, so
// they do not throw when none runs.
bool Input::getMouseButtonDown(int button) {
    return button == 0 && Runtime::require().input().pointerDown;
}
bool Input::getMouseButton(int button) {
    return button == 0 && Runtime::require().input().pointerHeld;
}
bool Input::cursorVisible() {
    return Runtime::require().input().cursorVisible;
}
void Input::setCursorVisible(bool visible) {
    mutableInput().cursorVisible = visible;
}
CursorLockMode Input::cursorLockState() {
    return Runtime::require().input().cursorLock;
}
void Input::setCursorLockState(CursorLockMode mode) {
    mutableInput().cursorLock = mode;
}

}  // namespace platform
