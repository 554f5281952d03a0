/*
 * Checks that the first pop-up to wake keeps the shared instance, hides its panel and queues
 * entries in order, while a second copy disappears.
 */
#include "frontend/achievements/AchievementPopup.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/testing/world.h"

TEST(AchievementPopup, TheFirstCopyQueuesAndLaterCopiesGo) {
    engine::test::World world;
    engine::Ref<engine::SceneObject> panel = world.spawnObject("PopupPanel");
    engine::Ref<engine::SceneObject> o = world.spawnObject("Popup");
    // Kept inactive until the panel is assigned, because waking is the moment the panel gets
    // hidden.
    o->setActive(false);
    auto first = o->add<AchievementPopup>().self();
    first->popupPanel = panel;
    o->setActive(true);
    EXPECT_EQ(AchievementPopup::Instance.get(), first.get());
    EXPECT_FALSE(panel->activeSelf());   // hidden until a pop-up shows

    auto second = world.spawn<AchievementPopup>("Popup");
    // The second copy asks for its own destruction while waking; its reference is checked after a
    // frame.
    world.frame();
    EXPECT_FALSE(second);
    EXPECT_EQ(AchievementPopup::Instance.get(), first.get());

    first->ShowPopup("Slayer", "SlayerIcon", 1);
    first->ShowPopup("Slayer", "SlayerIcon", 2);
    ASSERT_EQ(first->popupQueue.size(), 2u);
    EXPECT_EQ(first->popupQueue.front().starNumber, 1);
    EXPECT_EQ(first->popupQueue.back().achievementName, "Slayer");
    EXPECT_EQ(first->popupQueue.back().icon, "SlayerIcon");
}
