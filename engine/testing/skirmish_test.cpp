// The skirmish benchmark's fight allocates nothing per frame once warmed up.
#include "engine/testing/skirmish.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "engine/nav/nav.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/world.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace engine::test {
namespace {

// Bullet and Detour allocate with malloc, which the operator new counter does not see; the
// sanitizer build can watch malloc as well.
thread_local bool counting = false;
thread_local long mallocs = 0;

#if defined(__SANITIZE_ADDRESS__)
void onMalloc(const volatile void*, size_t) {
    if (counting) ++mallocs;
}
void onFree(const volatile void*) {}
bool watchMalloc() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
    return installed;
}
#else
bool watchMalloc() { return false; }
#endif

TEST(Skirmish, SteadyFramesOfAWholeFightAllocateNothing) {
    const bool malloced = watchMalloc();
    World world;
    Nav::setCacheFolder("");
    loadSkirmish({40, 10, 4});
    world.runFrames(300);  // loaded, baked, every buffer at its size
    const long rays = skirmishRays(), hits = skirmishRayHits();
    mallocs = 0;
    AllocationScope scope;
    counting = true;
    world.runFrames(300);
    counting = false;
    EXPECT_EQ(scope.count(), 0u);
    if (malloced) {
        EXPECT_EQ(mallocs, 0);
    }
    // The fight did fight: three rays per character and frame, most of them hitting something.
    EXPECT_EQ(skirmishRays() - rays, 300L * 40 * 3);
    EXPECT_GT(skirmishRayHits() - hits, (skirmishRays() - rays) / 3);
}

}  // namespace
}  // namespace engine::test
