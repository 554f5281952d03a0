// The skirmish benchmark's fight allocates nothing per frame once warmed up.
#include "engine/testing/skirmish.h"

#include <gtest/gtest.h>

#include "engine/nav/nav.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"

namespace engine::test {
namespace {

TEST(Skirmish, SteadyFramesOfAWholeFightAllocateNothing) {
    World world;
    Nav::setCacheFolder("");
    loadSkirmish({40, 10, 4});
    world.runFrames(300);  // loaded, baked, every buffer at its size
    const long rays = skirmishRays(), hits = skirmishRayHits();
    {
        AllocationScope scope;
        MallocScope mallocs;  // Bullet and Detour allocate with malloc
        world.runFrames(300);
        EXPECT_EQ(scope.count(), 0u);
        if (MallocScope::watching()) {
            EXPECT_EQ(mallocs.count(), 0);
        }
    }
    // The fight did fight: three rays per character and frame, most of them hitting something.
    EXPECT_EQ(skirmishRays() - rays, 300L * 40 * 3);
    EXPECT_GT(skirmishRayHits() - hits, (skirmishRays() - rays) / 3);
}

}  // namespace
}  // namespace engine::test
