#pragma once
// The timed-call queue: a min-heap keyed by due time (ties in scheduling order). Cancelling by
// operation or by owner only moves a mark, so it stays cheap with thousands of calls pending;
// cancelled entries are dropped when they reach the top.
#include <cstdint>
#include <functional>
#include <memory_resource>
#include <queue>
#include <unordered_map>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/core/OpKey.h"
#include "platform/core/Routine.h"

namespace engine {

struct HandleHash {
    size_t operator()(const platform::Handle& h) const {
        return (static_cast<size_t>(h.index) << 32) ^ h.generation;
    }
};

class Scheduler {
  public:
    enum class Kind : uint8_t { Call, Routine, Destroy };
    struct Entry {
        double due = 0.0;
        uint64_t order = 0;
        Kind kind = Kind::Call;
        platform::Handle owner;
        platform::OpKey key;
        platform::CallThunk thunk = nullptr;
        const platform::OpInfo* op = nullptr;
        float every = -1.0f;  // repeat interval; < 0 for a single call
        platform::RoutineId routine = 0;
    };

    // Adds an entry; for calls, counts it as pending for (owner, key).
    void add(Entry e);
    void cancel(platform::Handle owner, const platform::OpKey* key);  // nullptr: all of owner's calls
    bool pending(platform::Handle owner, const platform::OpKey* key) const;
    // Forgets everything about an owner that has gone.
    void forget(platform::Handle owner);
    void clear();
    size_t size() const { return heap_.size(); }

    // Walks every entry due at `now`, in due order. `fire` returns true when the entry is still
    // wanted after the call (a repeating call that was not cancelled), in which case it comes back
    // `every` seconds later. Entries added during the walk wait for the next walk, except the
    // repeats of a repeating call.
    void runDue(double now, const std::function<bool(const Entry&)>& fire);

  private:
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };
    struct OpState {
        platform::OpKey key;
        uint64_t cancelMark = 0;
        int pending = 0;
    };
    // Its list comes from the scheduler's pool, like the map's nodes (uses-allocator construction).
    struct OwnerState {
        using allocator_type = std::pmr::polymorphic_allocator<>;
        explicit OwnerState(const allocator_type& a = {}) : ops(a) {}
        OwnerState(const OwnerState& o, const allocator_type& a)
            : cancelAllMark(o.cancelAllMark), ops(o.ops, a) {}
        OwnerState(OwnerState&& o, const allocator_type& a)
            : cancelAllMark(o.cancelAllMark), ops(std::move(o.ops), a) {}
        uint64_t cancelAllMark = 0;
        std::pmr::vector<OpState> ops;
        OpState* find(const platform::OpKey& k);
    };
    bool valid(const Entry& e);
    void release(const Entry& e);  // one pending call of (owner, key) fewer
    void compactIfMostlyDead();
    // The standard heap, with its storage reachable for the rebuild in one pass.
    struct Heap : std::priority_queue<Entry, std::vector<Entry>, Later> {
        using priority_queue::c;
        using priority_queue::comp;
    };
    Heap heap_;
    // The owners' records are made the first time an object schedules a call and kept until it
    // goes: their nodes and lists come from a pool that keeps what goes back to it, so a record
    // made when the pool has room for it takes nothing new from the heap.
    std::pmr::unsynchronized_pool_resource ownerPool_;
    std::pmr::unordered_map<platform::Handle, OwnerState, HandleHash> owners_{&ownerPool_};
    uint64_t nextOrder_ = 1;
    size_t dead_ = 0;  // cancelled calls still in the heap
};

}  // namespace engine
