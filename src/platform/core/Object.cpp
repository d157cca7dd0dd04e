#include "platform/core/Object.h"

namespace platform {
namespace {
std::vector<uint32_t>& freeSlots() {
    static std::vector<uint32_t> f;
    return f;
}
size_t gLive = 0;
}  // namespace

std::vector<HandleTable::Slot>& HandleTable::slots() {
    static std::vector<Slot> s(1);  // slot 0 stays empty
    return s;
}

Handle HandleTable::acquire(Object* o) {
    auto& s = slots();
    auto& f = freeSlots();
    uint32_t index;
    if (!f.empty()) {
        index = f.back();
        f.pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.push_back({});
        // release() runs in destructors, also while a failed allocation unwinds: the free list
        // must never need to grow there. It can hold every slot, so give it room now.
        if (f.capacity() < s.size()) f.reserve(s.capacity());
    }
    s[index].object = o;
    ++gLive;
    return {index, s[index].generation};
}

void HandleTable::release(Handle h) noexcept {
    auto& s = slots();
    if (h.index == 0 || h.index >= s.size() || s[h.index].generation != h.generation) return;
    s[h.index].object = nullptr;
    ++s[h.index].generation;
    if (s[h.index].generation == 0) s[h.index].generation = 1;
    freeSlots().push_back(h.index);
    --gLive;
}

size_t HandleTable::liveCount() {
    return gLive;
}

}  // namespace platform
