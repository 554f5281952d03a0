/*
 * Compares a flash's alpha at chosen frames with the fade formula, including its end and a length
 * of 0, and checks that the object stays active.
 */
#include "player/PainFade.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"

TEST(PainFade, FullInItsFirstFrameAndGoneAfterLengthOver115) {
    struct Case { float length; int frame; float alpha; };
    // 0.75 s at 1/60 s frames: after the first frame t = frames × 1.15 / 60; the colour's alpha 0.6
    // scales the flash.
    for (const Case& c : {Case{0.75f, 1, 0.6f}, Case{0.75f, 20, 0.6f * (1.0f - 19 * 1.15f / 60.0f / 0.75f)},
                          Case{0.75f, 41, 0.0f}, Case{0.0f, 1, 0.0f}}) {
        engine::test::World world;
        world.frame();
        auto fade = world.spawn<PainFade>("Pain");
        auto& image = fade->object().add<engine::Image>();
        fade->FadeIn({1, 0, 0, 0.6f}, c.length);
        // Frame 1 is the state right after FadeIn. Frame 20 runs 19 more: t is about 0.364 and the
        // alpha about 0.309.
        world.runFrames(c.frame - 1);
        EXPECT_NEAR(image.color.a, c.alpha, 1e-4f) << c.length << " " << c.frame;
        EXPECT_TRUE(fade->object().activeSelf());
    }
}
