#include "engine/Dispatch.h"

#include <algorithm>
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

namespace {
constexpr size_t kStretch = 128;

// One pass of a per-frame hook over `list`, in its order. Each stretch of behaviours of one type
// goes to that type's own loop, which calls the type's function without a virtual call; a type
// without one is called virtually. Entries added meanwhile wait for the next pass.
template <class Call>
void pass(const std::vector<Behaviour*>& list, platform::HookRun platform::TypeInfo::*run, const char* hook,
          Call call) {
    const size_t n = list.size();
    size_t i = 0;
    while (i < n) {
        Behaviour* b = list[i];
        if (!b) {
            ++i;
            continue;
        }
        const platform::TypeInfo* type = &b->type();
        // A long stretch goes in pieces that stay in the cache between the look for the type
        // and the calls.
        const size_t limit = std::min(n, i + kStretch);
        size_t end = i + 1;
        while (end < limit && list[end] && &list[end]->type() == type) ++end;
        if (platform::HookRun own = type->*run) {
            own(list, i, end, &reportHookError);
        } else {
            for (size_t k = i; k < end; ++k) {
                Behaviour* x = list[k];
                if ((x->flags() & Component::kReady) == Component::kReady)
                    guardHook(*x, hook, [&] { call(*x); });
            }
        }
        i = end;
    }
}
}  // namespace

void Dispatch::update() {
    pass(updateList_, &platform::TypeInfo::updateRun, "update", [](Behaviour& b) { b.update(); });
}

void Dispatch::fixedUpdate() {
    pass(fixedList_, &platform::TypeInfo::fixedUpdateRun, "fixedUpdate",
         [](Behaviour& b) { b.fixedUpdate(); });
}

void Dispatch::lateUpdate() {
    pass(lateList_, &platform::TypeInfo::lateUpdateRun, "lateUpdate", [](Behaviour& b) { b.lateUpdate(); });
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
