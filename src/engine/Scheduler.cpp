#include "engine/Scheduler.h"

#include <algorithm>

namespace engine {

Scheduler::OpState* Scheduler::OwnerState::find(const platform::OpKey& k) {
    for (auto& o : ops)
        if (o.key == k) return &o;
    return nullptr;
}

void Scheduler::add(Entry e) {
    e.order = nextOrder_++;
    if (e.kind == Kind::Call) {
        OwnerState& s = owners_[e.owner];
        OpState* op = s.find(e.key);
        if (!op) {
            s.ops.push_back({e.key, 0, 0});
            op = &s.ops.back();
        }
        ++op->pending;
    }
    heap_.push(e);
}

void Scheduler::cancel(platform::Handle owner, const platform::OpKey* key) {
    auto it = owners_.find(owner);
    if (it == owners_.end()) return;
    if (!key) {
        it->second.cancelAllMark = nextOrder_;
        for (auto& o : it->second.ops) {
            dead_ += static_cast<size_t>(o.pending);
            o.pending = 0;
        }
    } else if (OpState* op = it->second.find(*key)) {
        op->cancelMark = nextOrder_;
        dead_ += static_cast<size_t>(op->pending);
        op->pending = 0;
    }
    compactIfMostlyDead();
}

// Cancelled entries normally leave when they come due; when they make up most of the queue (many
// calls scheduled far ahead and cancelled again) the queue is rebuilt without them.
void Scheduler::compactIfMostlyDead() {
    if (dead_ < 1024 || dead_ * 2 < heap_.size()) return;
    std::erase_if(heap_.c, [this](const Entry& e) { return !valid(e); });
    std::make_heap(heap_.c.begin(), heap_.c.end(), heap_.comp);
    dead_ = 0;
}

bool Scheduler::pending(platform::Handle owner, const platform::OpKey* key) const {
    auto it = owners_.find(owner);
    if (it == owners_.end()) return false;
    for (const auto& o : it->second.ops)
        if ((!key || o.key == *key) && o.pending > 0) return true;
    return false;
}

void Scheduler::forget(platform::Handle owner) {
    auto it = owners_.find(owner);
    if (it == owners_.end()) return;
    for (const auto& o : it->second.ops) dead_ += static_cast<size_t>(o.pending);
    owners_.erase(it);
    compactIfMostlyDead();
}

void Scheduler::clear() {
    heap_ = Heap();
    owners_.clear();
    dead_ = 0;
}

bool Scheduler::valid(const Entry& e) {
    if (e.kind != Kind::Call) return true;
    auto it = owners_.find(e.owner);
    if (it == owners_.end()) return false;
    if (e.order < it->second.cancelAllMark) return false;
    OpState* op = it->second.find(e.key);
    return op && e.order >= op->cancelMark;
}

void Scheduler::release(const Entry& e) {
    auto it = owners_.find(e.owner);
    if (it == owners_.end()) return;
    if (OpState* op = it->second.find(e.key); op && op->pending > 0) --op->pending;
}

void Scheduler::runDue(double now, const std::function<bool(const Entry&)>& fire) {
    const uint64_t barrier = nextOrder_;
    std::vector<Entry> deferred;
    while (!heap_.empty() && heap_.top().due <= now) {
        Entry e = heap_.top();
        heap_.pop();
        if (e.order >= barrier && e.every < 0.0f) {
            deferred.push_back(e);
            continue;
        }
        if (!valid(e)) {
            if (e.kind == Kind::Call && dead_ > 0) --dead_;
            continue;
        }
        // A single call is no longer pending while it runs, so that it may ask isInvoking or
        // schedule itself again (and a cancel inside it does not count the new one off).
        if (e.kind == Kind::Call && e.every < 0.0f) release(e);
        const bool again = fire(e);
        if (e.kind != Kind::Call || e.every < 0.0f) continue;
        // A repeating call may have cancelled itself or everything of its owner: the cancel took
        // it off the count already.
        if (!valid(e)) continue;
        if (again) {
            e.due += e.every;
            e.order = nextOrder_++;
            // Still counted as pending: the repeat replaces the entry that just ran.
            heap_.push(e);
        } else {
            release(e);
        }
    }
    for (auto& e : deferred) heap_.push(e);
}

}  // namespace engine
