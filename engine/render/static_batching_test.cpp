/*
 * Checks the root test both ways. The valid root goes first, because one capture serves both calls
 * and the zero-error count must be read before null adds its line.
 */
#include "engine/render/static_batching.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/testing/world.h"

namespace engine {
namespace {

TEST(StaticBatching, NeedsARootAndSaysSoWithoutOne) {
    test::World world;
    LogCapture log;
    Ref<SceneObject> props = world.spawnObject("Static Props");
    EXPECT_TRUE(StaticBatching::combine(props.get()));
    EXPECT_EQ(log.count(LogLevel::Error), 0);

    EXPECT_FALSE(StaticBatching::combine(nullptr));
    EXPECT_TRUE(log.contains("parent reference is missing"));
}

}  // namespace
}  // namespace engine
