/*
 * Puts a tile and its message together by hand and follows one purchase with game time stopped, at
 * its start, midway and after both tweens have ended.
 */
#include "hud/ItemComponentUI.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

namespace {

TEST(ItemComponentUI, PurchaseMessageRisesAndFadesOnRealTime) {
    engine::test::World world;
    engine::Ref<engine::SceneObject> tileObject = world.spawnObject("FlameTile");
    // Kept inactive during assembly, so that onEnable runs when the message is already set and
    // placed.
    tileObject->setActive(false);
    tileObject->add<engine::UiRect>();
    engine::Ref<engine::SceneObject> message = engine::SceneObject::create("Message", *tileObject);
    engine::UiRect& rect = message->add<engine::UiRect>();
    rect.pos = {10.0f, 50.0f};
    auto& tile = tileObject->add<ItemComponentUI>();
    tile.gearItem = GearItems::FlameThrowers;
    tile.messageTxt = message->add<engine::Text>();
    tile.messageTxtCanvaGroup = message->add<engine::UiGroup>();
    tileObject->setActive(true);  // remembers where the message sits
    world.frame();
    rect.pos = {0.0f, 0.0f};      // left elsewhere by an earlier purchase

    engine::setTimeScale(0.0f);   // the picker holds the game paused
    engine::LogCapture log;
    tile.BuyItem();
    EXPECT_EQ(log.lines().back().level, engine::LogLevel::Error);
    EXPECT_EQ(log.lines().back().text, "Item Bought Requested + FlameThrowers");
    EXPECT_FLOAT_EQ(rect.pos.y, 50.0f);
    // The fade out starts from 1 and is written last, so it decides the alpha here.
    EXPECT_FLOAT_EQ(tile.messageTxtCanvaGroup->alpha(), 1.0f);

    // 0.75 s of the 2 s rise covers 75 of 200, giving y 125, and half of the 1.5 s fade leaves
    // 0.5.
    world.runUntil(engine::realTime() + 0.75);
    EXPECT_NEAR(rect.pos.y, 125.0f, 3.0f);
    EXPECT_NEAR(rect.pos.x, 10.0f, 0.01f);
    EXPECT_NEAR(tile.messageTxtCanvaGroup->alpha(), 0.5f, 0.03f);
    // 2.05 s in all, just past the longer tween.
    world.runUntil(engine::realTime() + 1.3);
    EXPECT_FLOAT_EQ(rect.pos.y, 250.0f);
    EXPECT_FLOAT_EQ(tile.messageTxtCanvaGroup->alpha(), 0.0f);
}

}  // namespace
