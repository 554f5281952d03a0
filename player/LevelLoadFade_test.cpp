/*
 * Runs both fade directions with zero and negative lengths and checks the end state after two
 * frames: a hidden, transparent overlay for a fade in, a newly loaded scene for a fade out.
 */
#include "player/LevelLoadFade.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"

namespace {

// A fade of no length reaches its end state at once instead of dividing by zero.
TEST(LevelLoadFade, FadesOfNoLengthEndAtOnce) {
    struct Case { float length; bool fadeIn; };
    for (const Case& c : {Case{0.0f, true}, Case{-1.0f, true}, Case{0.0f, false}, Case{-2.0f, false}}) {
        SCOPED_TRACE(c.length);
        engine::test::World world;
        ASSERT_TRUE(engine::Scenes::load("PlayerCoreTest"));
        world.frame();
        // The reload uses the same scene name, so the handle is what tells the second load from
        // the first.
        const std::uint32_t firstLoad = engine::Scenes::active()->handle();
        engine::Ref<engine::SceneObject> overlay = engine::SceneObject::create("Overlay");
        auto& image = overlay->add<engine::Image>();
        auto& fade = overlay->add<LevelLoadFade>();
        fade.FadeAndLoadLevel({0, 0, 0, 1}, c.length, c.fadeIn);
        world.runFrames(2);
        if (c.fadeIn) {
            // A fade in loads no scene, so the overlay must still exist before its image is read.
            ASSERT_TRUE(overlay);
            EXPECT_FALSE(overlay->activeSelf());
            EXPECT_EQ(image.color.a, 0.0f);
        } else {
            EXPECT_NE(engine::Scenes::active()->handle(), firstLoad);  // covered and reloaded
        }
    }
}

}  // namespace
