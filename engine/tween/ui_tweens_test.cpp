/*
 * Runs the UI tween shortcuts and the designer-set component in a test world and compares the end
 * values exactly. Each run lasts longer than the tweens it waits for, so the checks see finished
 * tweens, not values in between.
 */
#include "engine/tween/ui_tweens.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

TEST(UiTweens, AnchorFadeAndGroupClamp) {
    test::World world;
    Ref<SceneObject> o = SceneObject::create("Popup");
    UiRect& r = o->add<UiRect>();
    r.pos = {0, 150};
    UiGroup& g = o->add<UiGroup>();
    Image& img = o->add<Image>();
    // Only y moves, from 150 to -50; x keeps its 0, which the check on the whole vector confirms.
    anchorAxisTo(r, 1, -50.0f, 0.25f).setEase(Ease::Linear);
    fade(g, 0.0f, 0.25f);
    fade(img, 0.5f, 0.25f);
    world.runUntil(0.5);
    EXPECT_EQ(r.pos, Vector2(0, -50));
    EXPECT_EQ(g.alpha(), 0.0f);
    EXPECT_EQ(img.color.a, 0.5f);
    // Writes above 1 are clamped, as the group's alpha always is.
    fade(g, 3.0f, 0.1f);
    world.runUntil(1.0);
    EXPECT_EQ(g.alpha(), 1.0f);
}

TEST(UiTweens, DesignerTweenAutoPlaysAndCanRewindAndRestart) {
    test::World world;
    Ref<SceneObject> o = SceneObject::create("Coin");
    TweenComponent& tc = o->add<TweenComponent>();
    // The fields are set before the first run because the component reads them when it starts.
    tc.kind = TweenComponent::Kind::Scale;
    tc.endValue = {2, 2, 2};
    tc.duration = 0.5f;
    world.runUntil(1.0);
    EXPECT_EQ(o->transform().localScale(), Vector3(2, 2, 2));
    EXPECT_TRUE(tc.tween().isActive());   // not killed when done: it can be replayed
    tc.rewind();
    EXPECT_EQ(o->transform().localScale(), Vector3(1, 1, 1));
    tc.restart();
    world.runUntil(2.0);
    EXPECT_EQ(o->transform().localScale(), Vector3(2, 2, 2));
    // Starts from the finished scale of 2, so playing back has to end at the initial scale of 1.
    tc.playBackwards();
    world.runUntil(3.0);
    EXPECT_EQ(o->transform().localScale(), Vector3(1, 1, 1));
}

}  // namespace
}  // namespace engine
