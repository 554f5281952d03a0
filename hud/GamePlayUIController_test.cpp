#include "hud/GamePlayUIController.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/testing/world.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"

namespace {

// A hub with every widget as its own object under a canvas.
struct Hud {
    engine::Ref<GamePlayUIController> hub;
    engine::Ref<engine::TweenComponent> hurt;

    explicit Hud(bool withHealthTexts = true) {
        engine::Ref<engine::SceneObject> canvas = engine::SceneObject::create("Canvas");
        canvas->add<engine::Canvas>();
        hub = &canvas->add<GamePlayUIController>();
        auto child = [&](const char* name) {
            engine::Ref<engine::SceneObject> o = engine::SceneObject::create(name);
            o->transform().setParent(&canvas->transform());
            o->add<engine::UiRect>();
            return o;
        };
        hub->healthBarImage = &child("HealthBar")->add<engine::Image>();
        if (withHealthTexts) {
            hub->currentHealthTxt = &child("CurrentHealth")->add<engine::Text>();
            hub->maxHealthTxt = &child("MaxHealth")->add<engine::Text>();
        }
        engine::Ref<engine::SceneObject> hurtObject = child("Hurt");
        hurtObject->add<engine::Image>();
        hurt = &hurtObject->add<engine::TweenComponent>();
        hurt->kind = engine::TweenComponent::Kind::Fade;
        hurt->endValue = {0.0f, 0.0f, 0.0f};
        hurt->duration = 0.5f;
        hurt->autoPlay = false;
        hub->hurtEffectUI = hurt;
        hub->grenadesQuantityTxt = &child("Grenades")->add<engine::Text>();
        hub->currentAmmoTxt = &child("CurrentAmmo")->add<engine::Text>();
        hub->totalAmmoTxt = &child("TotalAmmo")->add<engine::Text>();
        hub->fireButton = child("FireButton");
        hub->sniperScope = child("SniperScope");
        hub->sniperScope->setActive(false);
    }
};

TEST(HudHubPush, AdjustHealthBarSetsFillTextsAndRestartsTheHurtFlash) {
    for (const bool withTexts : {true, false}) {
        SCOPED_TRACE(withTexts ? "with texts" : "without texts");
        engine::test::World world;
        Hud hud(withTexts);
        world.frame();
        engine::LogCapture log;
        hud.hub->AdjustHealthBar(0.5f, 100.0f, 200.0f);
        EXPECT_FLOAT_EQ(hud.hub->healthBarImage->fillAmount(), 0.5f);
        if (withTexts) {
            EXPECT_EQ(hud.hub->currentHealthTxt->text, "100");
            EXPECT_EQ(hud.hub->maxHealthTxt->text, "/200");
        }
        EXPECT_TRUE(hud.hurt->isPlaying());
        EXPECT_TRUE(log.contains("Adjusting Health bar"));
        EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    }
}

TEST(HudHubPush, HealthTextUsesTheDefaultNumberFormat) {
    engine::test::World world;
    Hud hud;
    hud.hub->AdjustHealthBar(62.5f / 200.0f, 62.5f, 200.0f);
    EXPECT_EQ(hud.hub->currentHealthTxt->text, "62.5");
}

TEST(HudHubPush, UpdateHealthBarChangesOnlyTheFill) {
    engine::test::World world;
    Hud hud;
    world.frame();
    hud.hub->currentHealthTxt->text = "old";
    hud.hub->maxHealthTxt->text = "/old";
    engine::LogCapture log;
    hud.hub->UpdateHealthBar(50.0f, 200.0f);
    EXPECT_FLOAT_EQ(hud.hub->healthBarImage->fillAmount(), 0.25f);
    EXPECT_EQ(hud.hub->currentHealthTxt->text, "old");
    EXPECT_EQ(hud.hub->maxHealthTxt->text, "/old");
    EXPECT_FALSE(hud.hurt->isPlaying());
    EXPECT_TRUE(log.contains("Updating Health bar"));
    EXPECT_FALSE(log.contains("Adjusting Health bar"));
}

TEST(HudHubPush, AmmoAndGrenadeTexts) {
    engine::test::World world;
    Hud hud;
    hud.hub->UpdateAmmoTxt(7, 120);
    EXPECT_EQ(hud.hub->currentAmmoTxt->text, "7");
    EXPECT_EQ(hud.hub->totalAmmoTxt->text, "/120");
    hud.hub->UpgradeGrendesQuantityTxt(3);
    EXPECT_EQ(hud.hub->grenadesQuantityTxt->text, "3");
    hud.hub->AppendTextTask(12);
    EXPECT_EQ(hud.hub->grenadesQuantityTxt->text, "12");
    EXPECT_EQ(hud.hub->stringBuilder, "12");  // a new builder each time, not "312"
}

TEST(HudHubPush, ScopeAndFireButtonFollowTheirFlag) {
    engine::test::World world;
    Hud hud;
    hud.hub->ShowSniperScope(true);
    hud.hub->ShowFireButton(false);
    EXPECT_TRUE(hud.hub->sniperScope->activeSelf());
    EXPECT_FALSE(hud.hub->fireButton->activeSelf());
    hud.hub->ShowSniperScope(false);
    hud.hub->ShowFireButton(true);
    EXPECT_FALSE(hud.hub->sniperScope->activeSelf());
    EXPECT_TRUE(hud.hub->fireButton->activeSelf());
}

TEST(HudHubPush, TheLastHubWokenIsTheInstance) {
    engine::test::World world;
    Hud first;
    EXPECT_EQ(GamePlayUIController::instance, first.hub);
    Hud second;
    EXPECT_EQ(GamePlayUIController::instance, second.hub);
    EXPECT_EQ(GamePlayUIController::Find(), second.hub.get());
}

TEST(HudHubPush, FindWithoutAHubLogsOnceAndReturnsNothing) {
    engine::test::World world;
    engine::LogCapture log;
    EXPECT_EQ(GamePlayUIController::Find(), nullptr);
    EXPECT_EQ(GamePlayUIController::Find(), nullptr);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
}

}  // namespace
