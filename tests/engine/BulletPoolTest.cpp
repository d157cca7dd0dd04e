// The physics library's memory pool: a block given back is the next one handed out for its size
// class, a size the free lists do not hold comes from the heap, and what the library gets is
// aligned as it asked and keeps what it wrote.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <cstring>

#include "engine/physics/BulletPool.h"

namespace {

using engine::bullet::poolAllocate;
using engine::bullet::poolFree;
using engine::bullet::poolStats;

bool aligned(const void* p, size_t a) {
    return reinterpret_cast<uintptr_t>(p) % a == 0;
}

// The game's start installs the pool (except under the address sanitizer); these tests always do.
class BulletPool : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { engine::bullet::installPool(); }
};

TEST_F(BulletPool, ReusesAFreedBlockOfTheSameClass) {
    struct Case {
        size_t first, second;
        bool sameBlock;
    };
    // Classes are powers of two from 16 bytes: 17..32 share one, 33 is the next.
    const Case cases[] = {{24, 24, true},    {17, 32, true},      {32, 33, false},      {1, 16, true},
                          {1000, 600, true}, {1000, 1025, false}, {100000, 70000, true}};
    for (const Case& c : cases) {
        void* a = poolAllocate(c.first, 16);
        ASSERT_NE(a, nullptr);
        poolFree(a);
        const size_t takes = poolStats().heapTakes;
        void* b = poolAllocate(c.second, 16);
        EXPECT_EQ(a == b, c.sameBlock) << c.first << " then " << c.second;
        // A block of a class with none free is a new one from the heap.
        EXPECT_EQ(poolStats().heapTakes, takes + (c.sameBlock ? 0u : 1u)) << c.first << " then " << c.second;
        poolFree(b);
    }
}

TEST_F(BulletPool, GrowingArraysTakeFromTheHeapOnlyAtNewSizes) {
    // A list that grows to a size it reached before gets its blocks from the free lists; one
    // that grows past it takes new ones.
    auto grow = [](int n) {
        btAlignedObjectArray<btVector3> v;
        for (int i = 0; i < n; ++i) v.push_back(btVector3(float(i), 0, 0));
        EXPECT_EQ(v[n - 1].x(), float(n - 1));
    };
    grow(1000);
    const size_t takes = poolStats().heapTakes;
    for (int round = 0; round < 5; ++round) grow(1000);
    EXPECT_EQ(poolStats().heapTakes, takes);
    grow(5000);
    EXPECT_GT(poolStats().heapTakes, takes);
}

TEST_F(BulletPool, BlocksAreAlignedAndKeepTheirBytes) {
    struct Case {
        size_t size;
        int alignment;
    };
    const Case cases[] = {{8, 16}, {48, 16}, {200, 64}, {4096, 128}, {3, 1}};
    for (const Case& c : cases) {
        auto* p = static_cast<unsigned char*>(poolAllocate(c.size, c.alignment));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(aligned(p, static_cast<size_t>(c.alignment))) << c.size << " at " << c.alignment;
        std::memset(p, 0xab, c.size);
        void* q = poolAllocate(c.size, c.alignment);  // a second live block does not overlap
        std::memset(q, 0x11, c.size);
        for (size_t i = 0; i < c.size; ++i) ASSERT_EQ(p[i], 0xab) << c.size << " byte " << i;
        poolFree(q);
        poolFree(p);
    }
}

TEST_F(BulletPool, TheLibraryAllocatesThroughIt) {
    const auto before = poolStats();
    {
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btCollisionWorld world(&dispatcher, &broadphase, &config);
        EXPECT_GT(poolStats().liveBlocks, before.liveBlocks);
    }
    EXPECT_EQ(poolStats().liveBlocks, before.liveBlocks);
}

}  // namespace
