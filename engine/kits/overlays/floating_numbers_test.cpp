/*
 * Checks that pop-ups expire on the chosen clock, by freezing scaled time and then letting it run
 * again.
 */
#include "engine/kits/overlays/floating_numbers.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

TEST(KitsFloatingNumbers, ShownThenGoneOnScaledOrUnscaledTime) {
    for (bool unscaled : {false, true}) {
        SCOPED_TRACE(unscaled);
        test::World world;
        auto numbers = world.spawn<FloatingNumbers>("Numbers");
        numbers->lifetime = 0.5f;
        numbers->unscaledTime = unscaled;
        world.frame();
        // Frozen before the spawn, so the scaled pop-up gains no age, while the unscaled one
        // passes its 0.5 seconds before the first check.
        setTimeScale(0.0f);
        numbers->spawn({0, 1, 0}, 37);
        world.runUntil(1.0);
        EXPECT_EQ(numbers->popups().activeCount(), unscaled ? 0 : 1) << "a frozen game keeps scaled pop-ups";
        // Lets the scaled pop-up run out, and puts the shared time scale back for the next pass.
        setTimeScale(1.0f);
        world.runUntil(2.0);
        EXPECT_EQ(numbers->popups().activeCount(), 0);
    }
}

}  // namespace
}  // namespace engine
