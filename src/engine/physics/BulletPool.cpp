#include "engine/physics/BulletPool.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace engine::bullet {

namespace {

// Every block has a header before what the library sees: the heap block's own address and the
// size class (kDirect: not pooled, straight back to the heap).
struct Header {
    void* raw;
    uint32_t sizeClass;
    uint32_t pad;
};
static_assert(sizeof(Header) == 16);

constexpr size_t kHeader = sizeof(Header);
constexpr int kMinShift = 4;  // 16 bytes
constexpr int kClasses = 27;  // up to 1 GiB
constexpr uint32_t kDirect = 0xffffffffu;

struct FreeBlock {
    FreeBlock* next;
};

// Constant-initialised, so it is ready before any other code of the program runs and its storage
// stays valid while the program's other objects go at exit.
struct Pool {
    std::mutex mutex;
    FreeBlock* lists[kClasses] = {};
    size_t freeCount[kClasses] = {};
    size_t live = 0;
    size_t heapTakes = 0;
    std::atomic<bool> closed{false};

    constexpr Pool() = default;
    ~Pool() {
        std::lock_guard lock(mutex);
        closed.store(true);
        for (int k = 0; k < kClasses; ++k) {
            while (FreeBlock* b = lists[k]) {
                lists[k] = b->next;
                std::free(reinterpret_cast<Header*>(b) - 1);
            }
            freeCount[k] = 0;
        }
    }
};

constinit Pool pool;

size_t classBytes(int k) {
    return size_t{1} << (k + kMinShift);
}

int classOf(size_t size) {
    if (size <= classBytes(0)) return 0;
    const int shift = std::bit_width(size - 1);  // the smallest power of two >= size
    return shift - kMinShift;
}

// A block of the heap with its header, for an alignment beyond the header's 16 bytes or a size
// beyond the largest class.
void* direct(size_t size, size_t alignment) {
    const size_t extra = alignment > kHeader ? alignment : 0;
    void* raw = std::malloc(size + kHeader + extra);
    if (!raw) return nullptr;
    auto at = reinterpret_cast<uintptr_t>(raw) + kHeader;
    if (extra) at = (at + alignment - 1) & ~(uintptr_t{alignment} - 1);
    auto* h = reinterpret_cast<Header*>(at) - 1;
    h->raw = raw;
    h->sizeClass = kDirect;
    return reinterpret_cast<void*>(at);
}

void* allocateHook(size_t size, int alignment) {
    return poolAllocate(size, alignment);
}

void freeHook(void* block) {
    poolFree(block);
}

}  // namespace

void* poolAllocate(size_t size, int alignment) {
    const size_t align = alignment > 0 ? static_cast<size_t>(alignment) : 1;
    if (size == 0) size = 1;
    const int k = classOf(size);
    if (align > kHeader || k >= kClasses || pool.closed.load(std::memory_order_relaxed)) {
        void* p = direct(size, align);
        if (p) {
            std::lock_guard lock(pool.mutex);
            ++pool.live;
        }
        return p;
    }
    std::lock_guard lock(pool.mutex);
    if (FreeBlock* b = pool.lists[k]) {
        pool.lists[k] = b->next;
        --pool.freeCount[k];
        ++pool.live;
        return b;
    }
    // malloc's blocks are 16-aligned, and so is what follows the 16-byte header.
    void* raw = std::malloc(kHeader + classBytes(k));
    if (!raw) return nullptr;
    auto* h = static_cast<Header*>(raw);
    h->raw = raw;
    h->sizeClass = static_cast<uint32_t>(k);
    ++pool.live;
    ++pool.heapTakes;
    return h + 1;
}

void poolFree(void* block) {
    if (!block) return;
    Header* h = static_cast<Header*>(block) - 1;
    std::lock_guard lock(pool.mutex);
    --pool.live;
    if (h->sizeClass == kDirect || pool.closed.load(std::memory_order_relaxed)) {
        std::free(h->raw);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = pool.lists[h->sizeClass];
    pool.lists[h->sizeClass] = b;
    ++pool.freeCount[h->sizeClass];
}

PoolStats poolStats() {
    std::lock_guard lock(pool.mutex);
    PoolStats s;
    s.liveBlocks = pool.live;
    s.heapTakes = pool.heapTakes;
    for (int k = 0; k < kClasses; ++k) {
        s.freeBlocks += pool.freeCount[k];
        s.freeBytes += pool.freeCount[k] * classBytes(k);
    }
    return s;
}

void installPool() {
    static const bool installed = [] {
        btAlignedAllocSetCustomAligned(&allocateHook, &freeHook);
        return true;
    }();
    (void)installed;
}

}  // namespace engine::bullet
