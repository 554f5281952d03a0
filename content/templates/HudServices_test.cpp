/*
 * Runs the coin-fly through a HUD built straight in the scene and through a copy of a template,
 * because links between widgets must point into the copy and not back at the prototype. Hud builds
 * one of the two and runs a frame; the tests then take the coin-fly from its static instance and
 * find the other widgets by name under the root. The first test checks the idle set-up, the second
 * steps a pick-up frame by frame until its coins have landed.
 */
#include "content/templates/HudServices.h"

#include <gtest/gtest.h>

#include <string>

#include "content/templates/HudHub.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "hud/GamePlayUIController.h"
#include "services/util/CoinsManager.h"

// HUD templates call the builders on their prototype; scenes then hold copies of it.
ENGINE_TEMPLATE(HudServicesTestHud) {
    hud_content::buildHudHub(root, true, false);
    hud_content::buildServices(root);
}

namespace {

// The hub with the services' widgets, built in the scene or copied from a HUD template.
struct Hud {
    // Declared before the root, so it is destroyed after it: the reference goes first, then the
    // world.
    engine::test::World world;
    engine::Ref<engine::SceneObject> root;

    explicit Hud(bool fromTemplate) {
        if (fromTemplate) {
            root = engine::create("HudServicesTestHud");
        } else {
            root = world.spawnObject("PlayerCoreHud");
            hud_content::buildHudHub(*root, true, false);
            hud_content::buildServices(*root);
        }
        world.frame();
    }
    // Searches only the root's direct children and gives null when no name matches.
    engine::SceneObject* child(const char* name) {
        const engine::Transform& t = root->transform();
        for (size_t i = 0; i < t.childCount(); ++i)
            if (t.child(i).object().name() == name) return &t.child(i).object();
        return nullptr;
    }
};

const char* variant(bool fromTemplate) { return fromTemplate ? "copy of a HUD template" : "built in the scene"; }

TEST(HudServices, CoinFlySitsBesideTheHubWithTenIdleCoins) {
    for (const bool fromTemplate : {false, true}) {
        SCOPED_TRACE(variant(fromTemplate));
        Hud h(fromTemplate);
        ASSERT_TRUE(GamePlayUIController::instance);
        ASSERT_TRUE(CoinsManager::instance);
        CoinsManager& coins = *CoinsManager::instance;
        // For the template variant this shows that the live instance is the copy's own object, not
        // the prototype's.
        EXPECT_EQ(&coins.object(), h.child("CoinFly"));
        EXPECT_EQ(coins.maxCoins, 10);
        EXPECT_FLOAT_EQ(coins.spread, 40.0f);
        EXPECT_FLOAT_EQ(coins.minAnimDuration, 0.5f);
        EXPECT_FLOAT_EQ(coins.maxAnimDuration, 1.0f);
        // Exactly ten: a set made in the prototype and another in its copy would add up to twenty.
        ASSERT_EQ(coins.transform().childCount(), 10u);
        for (size_t i = 0; i < 10; ++i) EXPECT_FALSE(coins.transform().child(i).object().activeSelf());
        ASSERT_TRUE(coins.coinsAnimation) << "the counter's pulse was found on wake";
        EXPECT_EQ(&coins.coinsAnimation->object(), h.child("CurrentGoldTxt"));
        EXPECT_FLOAT_EQ(coins.coinsHitSfx.length(), 0.2f);
        EXPECT_FLOAT_EQ(coins.bulkLaunchSFX.length(), 0.2f);
    }
}

// A gold pick-up of 50 in five coins: each landing credits 10, shows the balance and pulses the
// counter; the coins end on the gold icon.
TEST(HudServices, PickedUpGoldFliesToTheCounterAndIsCredited) {
    for (const bool fromTemplate : {false, true}) {
        SCOPED_TRACE(variant(fromTemplate));
        Hud h(fromTemplate);
        CoinsManager& coins = *CoinsManager::instance;
        engine::Text* counter = h.child("CurrentGoldTxt")->find<engine::Text>();
        ASSERT_TRUE(counter);
        const engine::Vector3 goal = h.child("GoldIcon")->transform().position();
        EXPECT_NEAR(coins.targetPosition.x, goal.x, 0.01f);
        EXPECT_NEAR(coins.targetPosition.y, goal.y, 0.01f);

        engine::LogCapture log;
        coins.AddCoins({200.0f, -100.0f, 0.0f}, 5, 50);
        int pulses = 0;
        // The longest flight is 1.0 s, so 1.2 s leaves 0.2 s to spare for the last landing.
        const double end = engine::unscaledTime() + 1.2;
        while (engine::unscaledTime() < end) {
            // Comparing the count before and after a frame finds the landings. If two coins land
            // together, the count goes from 1 to 3 and the text must read "30".
            const int before = coins.Coins();
            h.world.frame();
            if (coins.Coins() != before) {
                EXPECT_EQ(counter->text, std::to_string(coins.Coins() * 10));
                pulses += coins.coinsAnimation->isPlaying() ? 1 : 0;
            }
        }
        EXPECT_EQ(coins.Coins(), 5);
        EXPECT_EQ(counter->text, "50");
        // No exact number is asked for, since coins landing in the same frame count as one pulse
        // here.
        EXPECT_GT(pulses, 0);
        // A total of 10 after adding 10 can only come from the first landing.
        EXPECT_TRUE(log.contains("Current Gold == 10  Added Gold==10"));
        for (size_t i = 0; i < coins.transform().childCount(); ++i)
            EXPECT_FALSE(coins.transform().child(i).object().activeSelf()) << "every coin landed and went idle";
    }
}

}  // namespace
