/*
 * Checks both ways of hiding a health bar: at once, and half a second after the request. The bar
 * object is separate from the component's owner, and hiding the bar must leave the owner active.
 */
#include "hud/feedback/HealthBar.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/ui_rect.h"

ENGINE_TEMPLATE(HealthBarTestTemplate) { root.add<engine::UiRect>(); }

TEST(HealthBar, DisableHealthBarSwitchesOffTheBarButNeverItsTemplate) {
    engine::test::World world;
    auto owner = world.spawn<HealthBar>("Bot");
    owner->DisableHealthBar();  // no bar: nothing to do
    EXPECT_TRUE(owner->object().activeSelf());

    engine::SceneObject* templ = engine::Templates::get("HealthBarTestTemplate");
    // Points the field at the template itself, the state before a real bar has been made.
    owner->HealthbarPrefab = templ->find<engine::UiRect>()->self();
    owner->DisableHealthBar();
    EXPECT_TRUE(templ->activeSelf());

    engine::Ref<engine::SceneObject> bar = world.spawnObject("HealthBar");
    owner->HealthbarPrefab = bar->add<engine::UiRect>();
    owner->DisableHealthBar();
    EXPECT_FALSE(bar->activeSelf());
    EXPECT_TRUE(owner->object().activeSelf());
}

TEST(HealthBar, RemoveHealthBarSwitchesOffTheBarHalfASecondLater) {
    engine::test::World world;
    auto owner = world.spawn<HealthBar>("Enemy");
    engine::Ref<engine::SceneObject> bar = world.spawnObject("HealthBar");
    owner->HealthbarPrefab = bar->add<engine::UiRect>();
    engine::LogCapture log;
    world.frame();
    owner->RemoveHealthBar();
    // At 60 frames a second, 29 frames are about 0.48 s and the two further ones reach about 0.52
    // s, so the checks stand on both sides of the delay.
    world.runFrames(29);
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_FALSE(log.contains("Removing HelthBar"));
    world.runFrames(2);
    EXPECT_FALSE(bar->activeSelf());
    EXPECT_EQ(engine::test::linesExactly(log, "Removing HelthBar"), 1);
}
