#pragma once
// The physics library's memory: every block it asks for comes from size-class free lists (powers
// of two), which take a block from the heap only when their class has none free, and keep the
// blocks the library gives back for its next request of that class. The library's arrays grow,
// shrink and are rebuilt inside a step; with the pool a steady step reuses the same blocks instead
// of going to the heap each time, and a step that really needs more still takes it from the heap.
//
// BulletPhysics.cpp installs the pool while the program starts, before the library allocates
// anything. The free lists go back to the heap when the program ends; a block given back after
// that goes straight to the heap.
#include <cstddef>

namespace engine::bullet {

// Installs the pool as the physics library's allocator (once; later calls do nothing).
void installPool();

// What the pool holds: blocks handed out and not given back, and blocks kept on the free lists,
// in count and in bytes (the block sizes, headers left out).
struct PoolStats {
    size_t liveBlocks = 0;
    size_t freeBlocks = 0;
    size_t freeBytes = 0;
    size_t heapTakes = 0;  // blocks the pool has taken from the heap so far
};
PoolStats poolStats();

// The pool's own calls, for its test: what the library calls through the installed hooks.
void* poolAllocate(size_t size, int alignment);
void poolFree(void* block);

}  // namespace engine::bullet
