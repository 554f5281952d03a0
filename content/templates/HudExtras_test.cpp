#include "content/templates/HudExtras.h"

#include <gtest/gtest.h>

#include "content/templates/HudHub.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/testing/clone_check.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "hud/GamePlayUIController.h"
#include "hud/GameplayTutorialManager.h"
#include "hud/MedicButton.h"
#include "player/FPSPlayer.h"

// The first-person HUD as the match HUD templates put it together.
ENGINE_TEMPLATE(HudExtrasTestHud) {
    hud_content::buildHudHub(root, true, false);
    hud_content::buildExtras(root);
}

TEST(HudExtras, ACopyOfTheHudWiresItsOwnMedicButtonAndTutorial) {
    engine::test::World world;
    engine::Prefs::setInt("medics", 2);
    auto player = world.spawn<FPSPlayer>("Player");
    player->hitPoints = 40.0f;
    player->maximumHitPoints = 100.0f;
    engine::Ref<engine::SceneObject> hud = engine::create("HudExtrasTestHud");
    ASSERT_TRUE(hud);
    EXPECT_TRUE(engine::test::refsIntoSource(*engine::Templates::get("HudExtrasTestHud"), *hud).empty());
    world.frame();

    GamePlayUIController& hub = *GamePlayUIController::instance;
    MedicButton& medic = *hud->findInChildren<MedicButton>();
    EXPECT_TRUE(medic.saveQuantity);
    EXPECT_EQ(medic.medicFlash.get(), hub.medicFlash.get());  // one heal flash on screen
    EXPECT_EQ(medic.object().transform().parentObject(), &hub.mainGameplyHud->object());
    EXPECT_FALSE(medic.WatchVideoToGetMedic->activeSelf());
    EXPECT_EQ(medic.medicQuantity->text, "2");

    engine::LogCapture log;
    medic.find<engine::Button>()->onClick.raise();
    EXPECT_EQ(engine::Prefs::getInt("medics"), 1);
    EXPECT_FLOAT_EQ(player->hitPoints, 100.0f);
    EXPECT_FLOAT_EQ(hub.medicFlash->alpha(), 1.0f);

    GameplayTutorialManager* tutorial = GameplayTutorialManager::Instance.get();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(&tutorial->object().transform().root().object(), hud.get());
    for (engine::SceneObject* hidden : {tutorial->darkOverlay.get(), tutorial->grenadeButton.get(),
                                        tutorial->gunnerStreakButton.get(), tutorial->launcherStreakButton.get(),
                                        &tutorial->handPointer->object(), &tutorial->instructionText->object()}) {
        ASSERT_NE(hidden, nullptr);
        EXPECT_FALSE(hidden->activeSelf()) << hidden->name();
    }
    ASSERT_TRUE(tutorial->overlayCanvasGroup);
    EXPECT_TRUE(tutorial->grenadeButtonVisuals->activeInHierarchy());
    tutorial->OnEnemyKilled();
    tutorial->OnEnemyKilled();
    EXPECT_TRUE(log.contains("GameplayTutorialManager Grenade Tutorial Started"));
    EXPECT_TRUE(tutorial->darkOverlay->activeSelf());
    EXPECT_FLOAT_EQ(engine::timeScale(), 0.05f);
    GameplayTutorialManager::MarkUsed("Tutorial_Grenade_Used");
    EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
}
