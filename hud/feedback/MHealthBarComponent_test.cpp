/*
 * Checks the fill for given pairs of health and maximum, and the alpha the bar starts with.
 */
#include "hud/feedback/MHealthBarComponent.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

TEST(MHealthBarComponent, FillFollowsHealthAndAZeroMaximumShowsEmpty) {
    struct Case {
        float health, maxHealth, fill;
    };
    engine::test::World world;
    auto bar = world.spawn<MHealthBarComponent>("Bar");
    bar->powerBarFilled = world.spawn<engine::Image>("Fill");
    // 50/200 gives 0.25. -5/100 gives -0.05, which UpdateHealthBar passes on as it is, so the 0
    // comes from the image.
    for (const Case& c : {Case{50, 200, 0.25f}, Case{200, 200, 1.0f}, Case{-5, 100, 0.0f}, Case{30, 0, 0.0f}}) {
        bar->UpdateHealthBar(c.health, c.maxHealth);
        EXPECT_FLOAT_EQ(bar->powerBarFilled->fillAmount(), c.fill) << c.health << "/" << c.maxHealth;
    }
}

TEST(MHealthBarComponent, StartsHiddenOrShownByItsFlag) {
    for (const bool hide : {true, false}) {
        engine::test::World world;
        engine::Ref<engine::SceneObject> o = world.spawnObject("Marker");
        // Kept off until the flag is set, because onStart reads it.
        o->setActive(false);
        auto& group = o->add<engine::UiGroup>();
        // Neither expected result is 0.5, so either one proves that onStart set the alpha.
        group.setAlpha(0.5f);
        o->add<MHealthBarComponent>().hideOnEnable = hide;
        o->setActive(true);
        world.frame();
        EXPECT_FLOAT_EQ(group.alpha(), hide ? 0.0f : 1.0f);
    }
}
