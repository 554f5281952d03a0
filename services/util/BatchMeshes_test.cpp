/*
 * Starts the component once with a parent and once without, and counts the error lines.
 */
#include "services/util/BatchMeshes.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/testing/world.h"

TEST(BatchMeshes, CombinesItsParentOrReportsTheMissingReference) {
    for (bool withParent : {true, false}) {
        SCOPED_TRACE(withParent);
        engine::test::World world;
        engine::LogCapture log;
        engine::Ref<engine::SceneObject> root = world.spawnObject("Static");
        // The object serves as its own parent reference. It is set before the first frame, since
        // `onStart` reads it only once.
        root->add<BatchMeshes>().parentGameObject = withParent ? root : nullptr;
        world.frame();
        EXPECT_EQ(log.count(engine::LogLevel::Error), withParent ? 0 : 1);
        if (!withParent) {
            EXPECT_NE(log.lines().back().text.find("the parent reference is missing"), std::string::npos);
        }
    }
}
