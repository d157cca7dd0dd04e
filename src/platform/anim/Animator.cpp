/*
 * Binds an animator to its controller and answers calls about parameters, layers and states; time
 * is not advanced here. Binding goes through bindNow(), reached from awake(), setController() or
 * the first call that needs a controller, and it rebuilds the parameter bits and layer states from
 * the controller's defaults. Most public calls then pass through bound() or layerFor(), which log
 * and give a default when there is nothing to act on. Parameters share one 64-bit word, one bit
 * per index.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationService.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/CanvasGroup.h"

namespace platform {

void Animator::reflect(Reflect<Animator>& r) {
    r.field("controller", &Animator::controller)
        .field("applyRootMotion", &Animator::applyRootMotion)
        .validate([](const Animator& a) -> std::optional<Invalid> {
            // An empty name is an animator that code binds later (setController).
            if (a.controller.empty()) return std::nullopt;
            auto* service = findService<AnimationService>();
            // With no service running the name cannot be checked, so the field is accepted and a
            // bad name shows up only when binding.
            if (!service) return std::nullopt;
            std::string error;
            if (!service->controller(a.controller, &error)) return Invalid{"controller", error};
            return std::nullopt;
        });
}

// Covers an animator that is still attached when it is deleted, so the animation step is not left
// with a dangling pointer.
Animator::~Animator() {
    if (attached_)
        if (auto* service = findService<AnimationService>()) service->detach(*this);
}

// After an early bind that failed, neither branch runs: the failure is not retried or logged a
// second time.
void Animator::awake() {
    if (!bindTried_) {
        bindNow();
    } else if (controller_ && !attached_) {
        // Bound by an early call while the object was not yet part of the running scene.
        if (auto* service = findService<AnimationService>()) service->attach(*this);
    }
}

void Animator::onDestroy() {
    if (attached_)
        if (auto* service = findService<AnimationService>()) service->detach(*this);
}

bool Animator::setController(std::string_view name) {
    controller = std::string(name);
    return bindNow();
}

// The tried flag is set before the outcome is known, so a failed bind is not repeated by every
// later call; setController() is the way to try again. The generation rises on failure too, since
// the layers are cleared then as well.
bool Animator::bindNow() {
    bindTried_ = true;
    ++generation_;
    auto* service = findService<AnimationService>();
    const AnimatorController* c = nullptr;
    std::string error;
    if (!controller.empty()) {
        if (service)
            c = service->controller(controller, &error);
        else
            error = "no animation service is running";
    }
    // An empty name lands here without a log line, so setController("") works as a quiet unbind.
    if (!c) {
        controller_ = nullptr;
        layers_.clear();
        parameters_ = 0;
        if (attached_ && service) service->detach(*this);
        if (!controller.empty()) log(gameObject().path() + ": Animator: " + error);
        return false;
    }
    controller_ = c;
    // The reset must precede attach(), which sets the object's alpha from the layer states as they
    // stand. The service is not null here, because the controller came from it.
    reset();
    service->attach(*this);
    return true;
}

// Needs a bound controller. Replacing every LayerState also drops running fades and custom
// weights, and marks the entry events as not yet fired.
void Animator::reset() {
    parameters_ = controller_->defaultParameters;
    layers_.assign(controller_->layers.size(), LayerState{});
    for (size_t i = 0; i < layers_.size(); ++i) {
        layers_[i].state = controller_->layers[i].defaultState;
        layers_[i].weight = controller_->layers[i].weight;
    }
}

// Const readers may trigger the first bind, hence the const_cast; a plain getter can therefore
// attach the animator.
bool Animator::ensureBound() const {
    if (controller_) return true;
    if (!bindTried_) const_cast<Animator*>(this)->bindNow();
    return controller_ != nullptr;
}

void Animator::complain(const char* what, const std::string& message) const {
    log(gameObject().path() + ": Animator." + what + ": " + message);
}

namespace {
std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}
}  // namespace

// Calls on an animator without a controller log one line, unless binding a named controller
// already failed (that was logged once; the calls stay quiet so a per-frame reader does not flood).
bool Animator::bound(const char* what) const {
    if (ensureBound()) return true;
    if (controller.empty()) complain(what, "no controller is bound, ignored");
    return false;
}

// The id is an index into the current controller's parameters, so a cached one must be looked up
// again after another controller is bound.
int Animator::parameterId(std::string_view name) const {
    if (!bound("parameterId")) return -1;
    const int id = controller_->parameterIndex(name);
    if (id < 0)
        complain("parameterId",
                 "no parameter " + quoted(name) + " in controller " + quoted(controller_->name));
    return id;
}

void Animator::setBool(std::string_view name, bool value) {
    if (!bound("setBool")) return;
    const int id = controller_->parameterIndex(name);
    if (id < 0) {
        complain("setBool", "no parameter " + quoted(name) + " in controller " + quoted(controller_->name));
        return;
    }
    // The one is 64 bits wide because shifting a plain int would break for high ids. With id 3 the
    // mask is 8: setting turns 2 into 10, clearing turns 10 back into 2.
    const uint64_t bit = uint64_t{1} << id;
    parameters_ = value ? (parameters_ | bit) : (parameters_ & ~bit);
}

bool Animator::getBool(std::string_view name) const {
    if (!bound("getBool")) return false;
    const int id = controller_->parameterIndex(name);
    if (id < 0) {
        complain("getBool", "no parameter " + quoted(name) + " in controller " + quoted(controller_->name));
        return false;
    }
    return (parameters_ >> id) & 1u;
}

void Animator::setBool(int id, bool value) {
    if (!bound("setBool")) return;
    // Unlike the lookup by name, this id comes from the caller and may belong to another
    // controller, so both ends of the range are checked before shifting.
    if (id < 0 || id >= static_cast<int>(controller_->parameters.size())) {
        complain("setBool",
                 "no parameter number " + std::to_string(id) + " in controller " + quoted(controller_->name));
        return;
    }
    const uint64_t bit = uint64_t{1} << id;
    parameters_ = value ? (parameters_ | bit) : (parameters_ & ~bit);
}

bool Animator::getBool(int id) const {
    if (!bound("getBool")) return false;
    if (id < 0 || id >= static_cast<int>(controller_->parameters.size())) {
        complain("getBool",
                 "no parameter number " + std::to_string(id) + " in controller " + quoted(controller_->name));
        return false;
    }
    return (parameters_ >> id) & 1u;
}

// The pointer refers into layers_, so it must not be kept across a bind, which rebuilds that
// vector.
const Animator::LayerState* Animator::layerFor(int layer, const char* what) const {
    if (!bound(what)) return nullptr;
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
        complain(what, "no layer " + std::to_string(layer) + " in controller " + quoted(controller_->name) +
                           " (it has " + std::to_string(layers_.size()) + ")");
        return nullptr;
    }
    return &layers_[static_cast<size_t>(layer)];
}

void Animator::setLayerWeight(int layer, float weight) {
    const LayerState* l = layerFor(layer, "setLayerWeight");
    if (!l) return;
    // NaN is tested first because clamp's comparisons are all false for it and would let it
    // through. Infinities simply clamp to 0 or 1.
    if (std::isnan(weight)) {
        complain("setLayerWeight", "the weight is not a number, ignored");
        return;
    }
    const_cast<LayerState*>(l)->weight = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::getLayerWeight(int layer) const {
    const LayerState* l = layerFor(layer, "getLayerWeight");
    return l ? l->weight : 0.0f;
}

// Uses ensureBound() rather than bound(), so asking for the count of an animator with no
// controller name logs nothing.
int Animator::layerCount() const {
    return ensureBound() ? static_cast<int>(layers_.size()) : 0;
}

int Animator::layerIndex(std::string_view name) const {
    if (!bound("layerIndex")) return -1;
    const int i = controller_->layerIndex(name);
    if (i < 0)
        complain("layerIndex", "no layer " + quoted(name) + " in controller " + quoted(controller_->name));
    return i;
}

// The fallback is static because a reference is returned. Otherwise the reference is to the
// controller's own string, so copy it if it must outlast the controller.
const std::string& Animator::currentStateName(int layer) const {
    static const std::string none;
    const LayerState* l = layerFor(layer, "currentStateName");
    if (!l) return none;
    return controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(l->state)].name;
}

// False can also mean an unknown layer or state name; only the log tells these apart from a layer
// that is in another state.
bool Animator::isInState(int layer, std::string_view state) const {
    const LayerState* l = layerFor(layer, "isInState");
    if (!l) return false;
    const auto& def = controller_->layers[static_cast<size_t>(layer)];
    const int s = def.stateIndex(state);
    if (s < 0) {
        complain("isInState", "no state " + quoted(state) + " on layer " + std::to_string(layer) + " (" +
                                  def.name + ") of controller " + quoted(controller_->name));
        return false;
    }
    return l->state == s;
}

bool Animator::isInTransition(int layer) const {
    const LayerState* l = layerFor(layer, "isInTransition");
    return l && l->next >= 0;
}

// A 2 s loop that has played two and a half times reads 5.0, not 1.0.
double Animator::stateTime(int layer) const {
    const LayerState* l = layerFor(layer, "stateTime");
    return l ? l->time : 0.0;
}

}  // namespace platform
