#include "content/templates/HudServices.h"

#include <gtest/gtest.h>

#include <string>

#include "content/templates/HudHub.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/testing/world.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "hud/GamePlayUIController.h"
#include "services/util/CoinsManager.h"

namespace {

struct Hud {
    engine::test::World world;
    engine::Ref<engine::SceneObject> root = world.spawnObject("PlayerCoreHud");

    Hud() {
        hud_content::buildHudHub(*root, true, false);
        hud_content::buildServices(*root);
        world.frame();
    }
    engine::SceneObject* child(const char* name) {
        const engine::Transform& t = root->transform();
        for (size_t i = 0; i < t.childCount(); ++i)
            if (t.child(i).object().name() == name) return &t.child(i).object();
        return nullptr;
    }
};

TEST(HudServices, CoinFlySitsBesideTheHubWithTenIdleCoins) {
    Hud h;
    ASSERT_TRUE(GamePlayUIController::instance);
    ASSERT_TRUE(CoinsManager::instance);
    CoinsManager& coins = *CoinsManager::instance;
    EXPECT_EQ(&coins.object(), h.child("CoinFly"));
    EXPECT_EQ(coins.maxCoins, 10);
    EXPECT_FLOAT_EQ(coins.spread, 40.0f);
    EXPECT_FLOAT_EQ(coins.minAnimDuration, 0.5f);
    EXPECT_FLOAT_EQ(coins.maxAnimDuration, 1.0f);
    ASSERT_EQ(coins.transform().childCount(), 10u);
    for (size_t i = 0; i < 10; ++i) EXPECT_FALSE(coins.transform().child(i).object().activeSelf());
    ASSERT_TRUE(coins.coinsAnimation) << "the counter's pulse was found on wake";
    EXPECT_FLOAT_EQ(coins.coinsHitSfx.length(), 0.2f);
    EXPECT_FLOAT_EQ(coins.bulkLaunchSFX.length(), 0.2f);
}

// A gold pick-up of 50 in five coins: each landing credits 10, shows the balance and pulses the
// counter; the coins end on the gold icon.
TEST(HudServices, PickedUpGoldFliesToTheCounterAndIsCredited) {
    Hud h;
    CoinsManager& coins = *CoinsManager::instance;
    engine::Text* counter = h.child("CurrentGoldTxt")->find<engine::Text>();
    ASSERT_TRUE(counter);
    engine::LogCapture log;
    coins.AddCoins({200.0f, -100.0f, 0.0f}, 5, 50);
    int pulses = 0;
    const double end = engine::unscaledTime() + 1.2;
    while (engine::unscaledTime() < end) {
        const int before = coins.Coins();
        h.world.frame();
        if (coins.Coins() != before) {
            EXPECT_EQ(counter->text, std::to_string(coins.Coins() * 10));
            pulses += coins.coinsAnimation->isPlaying() ? 1 : 0;
        }
    }
    EXPECT_EQ(coins.Coins(), 5);
    EXPECT_EQ(counter->text, "50");
    EXPECT_GT(pulses, 0);
    EXPECT_TRUE(log.contains("Current Gold == 10  Added Gold==10"));
    const engine::Vector3 goal = h.child("GoldIcon")->transform().position();
    for (size_t i = 0; i < coins.transform().childCount(); ++i) {
        const engine::Transform& coin = coins.transform().child(i);
        EXPECT_FALSE(coin.object().activeSelf());
    }
    EXPECT_NEAR(coins.targetPosition.x, goal.x, 0.01f);
    EXPECT_NEAR(coins.targetPosition.y, goal.y, 0.01f);
}

}  // namespace
