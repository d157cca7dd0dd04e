#pragma once
// Base of everything a Ref<T> can point at: game objects, components and assets.
// Each object owns a slot in a process-wide handle table; a slot's generation changes when the
// object goes, so every Ref to it reads as empty afterwards without any bookkeeping on the Ref side.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class Object;

struct Handle {
    uint32_t index = 0;  // 0 is "no object"
    uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
};

class HandleTable {
  public:
    static Object* resolve(Handle h) {
        if (h.index == 0) return nullptr;
        const Slot& s = slots()[h.index];
        return s.generation == h.generation ? s.object : nullptr;
    }
    static Handle acquire(Object* o);
    static void release(Handle h) noexcept;
    static size_t liveCount();

  private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& slots();
};

class Object {
  public:
    Object() : handle_(HandleTable::acquire(this)) {}
    virtual ~Object() { HandleTable::release(handle_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle handle() const { return handle_; }

  private:
    Handle handle_;
};

}  // namespace platform
