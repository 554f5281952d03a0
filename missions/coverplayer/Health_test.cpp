#include "missions/coverplayer/Health.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "hud/GamePlayUIController.h"
#include "missions/testing/CoverScene.h"

namespace {

using cover_test::CoverScene;

// The cover player's health reaches the HUD: at start its full health of itself (not the HUD's
// placeholder numbers), and after every hit the health left with the hurt flash, also while the
// player is invincible (the health then stays).
TEST(CoverHealth, TheHudShowsTheHealthAtStartAndAfterEachHit) {
    struct Case {
        const char* name;
        bool invincible;
        float damage;
        float left;
        const char* shown;
        float fill;
    };
    for (const Case& c : {Case{"hit", false, 30.0f, 70.0f, "70", 0.7f},
                          Case{"invincible", true, 30.0f, 100.0f, "100", 1.0f},
                          Case{"past zero", false, 130.0f, -30.0f, "-30", -0.3f}}) {
        SCOPED_TRACE(c.name);
        CoverScene s;  // the rig's player starts with 100
        GamePlayUIController& hud = *GamePlayUIController::instance;
        Health& health = s.health();
        EXPECT_FLOAT_EQ(health.maxHealth, 100.0f);
        EXPECT_FLOAT_EQ(health.defaultHealth, 100.0f);
        EXPECT_EQ(hud.currentHealthTxt->text, "100");
        EXPECT_EQ(hud.maxHealthTxt->text, "/100");
        EXPECT_FLOAT_EQ(hud.healthBarImage->fillAmount(), 1.0f);

        s.frames(60);  // the start's flash is over
        ASSERT_FALSE(hud.hurtEffectUI->isPlaying());
        health.Invincible = c.invincible;
        health.Takedamage(c.damage);
        EXPECT_FLOAT_EQ(health.health, c.left);
        EXPECT_EQ(hud.currentHealthTxt->text, c.shown);
        EXPECT_EQ(hud.maxHealthTxt->text, "/100");
        EXPECT_NEAR(hud.healthBarImage->fillAmount(), std::max(c.fill, 0.0f), 1e-5f);
        EXPECT_TRUE(hud.hurtEffectUI->isPlaying());
    }
}

}  // namespace
