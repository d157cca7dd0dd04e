#include "engine/Dispatch.h"

#include <utility>

#include "engine/HookGuard.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace engine {

using platform::Behaviour;
using platform::Component;
using platform::Handle;
using platform::HandleTable;

void Dispatch::add(Behaviour& b) {
    const uint32_t hooks = b.type_->hooks;
    if (hooks & platform::kHookUpdate) updateList_.push_back(&b);
    if (hooks & platform::kHookLateUpdate) lateList_.push_back(&b);
    if (hooks & platform::kHookFixedUpdate) fixedList_.push_back(&b);
    if (hooks & platform::kHookGui) guiList_.push_back(&b);
    if (!(b.flags_ & Component::kStarted)) pendingStart_.push_back(&b);
}

void Dispatch::start() {
    if (pendingStart_.empty()) return;
    // The three lists trade buffers instead of being built anew: a steady frame allocates none.
    due_.swap(pendingStart_);
    waiting_.clear();
    for (Behaviour* b : due_) {
        if (!b) continue;
        if ((b->flags_ & Component::kRunnable) != Component::kRunnable) {
            if (!(b->flags_ & Component::kDestroying)) waiting_.push_back(b);
            continue;
        }
        b->flags_ |= Component::kStarted;
        guardHook(*b, "start", [b] { b->start(); });
    }
    due_.clear();
    // Behaviours that are still switched off keep waiting, ahead of those queued meanwhile.
    waiting_.insert(waiting_.end(), pendingStart_.begin(), pendingStart_.end());
    pendingStart_.swap(waiting_);
    waiting_.clear();
}

void Dispatch::update() {
    for (size_t i = 0, n = updateList_.size(); i < n; ++i) {
        Behaviour* b = updateList_[i];
        if (b && (b->flags_ & Component::kReady) == Component::kReady)
            guardHook(*b, "update", [b] { b->update(); });
    }
}

void Dispatch::fixedUpdate() {
    for (size_t i = 0, n = fixedList_.size(); i < n; ++i) {
        Behaviour* b = fixedList_[i];
        if (b && (b->flags_ & Component::kReady) == Component::kReady)
            guardHook(*b, "fixedUpdate", [b] { b->fixedUpdate(); });
    }
}

void Dispatch::lateUpdate() {
    for (size_t i = 0, n = lateList_.size(); i < n; ++i) {
        Behaviour* b = lateList_[i];
        if (b && (b->flags_ & Component::kReady) == Component::kReady)
            guardHook(*b, "lateUpdate", [b] { b->lateUpdate(); });
    }
}

void Dispatch::onGui(platform::Gui& gui) {
    for (size_t i = 0, n = guiList_.size(); i < n; ++i) {
        Behaviour* b = guiList_[i];
        if (b && (b->flags_ & Component::kReady) == Component::kReady)
            guardHook(*b, "onGui", [&] { b->onGui(gui); });
    }
}

void Dispatch::compact() {
    auto gone = [](const Behaviour* b) { return !b || (b->flags_ & Component::kDead); };
    for (auto* list : {&updateList_, &lateList_, &fixedList_, &guiList_, &pendingStart_})
        std::erase_if(*list, gone);
}

void Dispatch::clear() {
    for (auto* list : {&updateList_, &lateList_, &fixedList_, &guiList_, &pendingStart_}) list->clear();
}

void Dispatch::awaken(Component& c) {
    c.flags_ |= Component::kAwoken;
    if (!c.type_->isBehaviour) return;
    auto* b = static_cast<Behaviour*>(&c);
    const Handle h = c.handle();
    guardHook(c, "awake", [b] { b->awake(); });
    if (HandleTable::resolve(h) == &c && (c.flags_ & Component::kRunnable) == Component::kRunnable)
        guardHook(c, "onEnable", [b] { b->onEnable(); });
}

void Dispatch::destroyHooks(const std::vector<Handle>& handles) {
    for (Handle h : handles) {
        auto* c = static_cast<Component*>(HandleTable::resolve(h));
        if (!c || !c->type_->isBehaviour) continue;
        auto* b = static_cast<Behaviour*>(c);
        if ((c->flags_ & Component::kRunnable) == Component::kRunnable) {
            platform::Runtime::structureChanged();
            c->flags_ &= ~Component::kEnabled;
            guardHook(*c, "onDisable", [b] { b->onDisable(); });
        }
    }
    for (Handle h : handles) {
        auto* c = static_cast<Component*>(HandleTable::resolve(h));
        if (!c || !c->type_->isBehaviour || !(c->flags_ & Component::kAwoken)) continue;
        c->flags_ &= ~Component::kAwoken;
        auto* b = static_cast<Behaviour*>(c);
        guardHook(*c, "onDestroy", [b] { b->onDestroy(); });
    }
}

}  // namespace engine
