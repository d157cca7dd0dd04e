#pragma once
// A counting allocator: every heap allocation the program makes while counting is switched on (on
// any thread) is counted. malloc, calloc, realloc and the aligned forms are replaced by ones that
// count and pass on to the C library's allocator, so C++ new, the physics library's arrays and the
// store's SQLite are all seen. Under AddressSanitizer, which owns malloc, the global operator new
// and delete are replaced instead. Include it in exactly one source of a program: the
// replacements are definitions.
//
// With STREETLINE_ALLOC_STACKS set in the environment, every counted allocation also records the
// call stack that made it; printStacks() writes the distinct stacks, the most frequent first, as
// "module(+offset)" lines that addr2line -f -C -i -e MODULE resolves.
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <vector>

namespace counting_allocator {

inline std::atomic<bool> counting{false};
inline std::atomic<long long> allocations{0};

struct Stack {
    void* frames[24];
    int depth = 0;
    bool operator<(const Stack& o) const {
        if (depth != o.depth) return depth < o.depth;
        return std::memcmp(frames, o.frames, sizeof(void*) * static_cast<size_t>(depth)) < 0;
    }
};

// Raw arrays: recording must not allocate through the operator being counted.
constexpr int kMaxStacks = 4096;
inline Stack stacks[kMaxStacks];
inline std::atomic<int> stackCount{0};
inline bool recordStacks = std::getenv("STREETLINE_ALLOC_STACKS") != nullptr;
inline thread_local bool inside = false;

inline void note() {
    if (inside || !counting.load(std::memory_order_relaxed)) return;  // not the unwinder's own
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (!recordStacks) return;
    const int slot = stackCount.fetch_add(1);
    if (slot >= kMaxStacks) return;
    inside = true;
    Stack& s = stacks[slot];
    s.depth = backtrace(s.frames, 24);
    inside = false;
}

// Forgets the stacks recorded so far (they add up over every begin/end until then).
inline void forgetStacks() {
    stackCount = 0;
}

// Starts counting from zero.
inline void begin() {
    if (recordStacks) {
        void* warm[2];
        backtrace(warm, 2);  // loads the unwinder before anything is counted
    }
    allocations.store(0);
    counting.store(true);
}

// Stops counting; returns the allocations since begin().
inline long long end() {
    counting.store(false);
    return allocations.load();
}

inline void printStacks(FILE* out) {
    const int recorded = std::min(stackCount.load(), kMaxStacks);
    if (!recordStacks || recorded == 0) return;
    std::map<Stack, int> distinct;
    for (int i = 0; i < recorded; ++i) ++distinct[stacks[i]];
    std::vector<std::pair<int, Stack>> order;
    for (auto& [s, n] : distinct) order.push_back({n, s});
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [n, s] : order) {
        std::fprintf(out, "---- %d allocations from:\n", n);
        std::fflush(out);
        backtrace_symbols_fd(s.frames + 1, s.depth - 1, fileno(out));  // past note()
    }
}

}  // namespace counting_allocator

#if defined(__SANITIZE_ADDRESS__)
// The compiler sees these inline and takes new and free for a mismatch; they are one allocator.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    counting_allocator::note();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    counting_allocator::note();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    counting_allocator::note();
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
#else
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
    counting_allocator::note();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    counting_allocator::note();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    counting_allocator::note();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t align, std::size_t size) {
    counting_allocator::note();
    return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) {
    counting_allocator::note();
    return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) {
    counting_allocator::note();
    void* p = __libc_memalign(align, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) {
    __libc_free(p);
}
}
#endif
