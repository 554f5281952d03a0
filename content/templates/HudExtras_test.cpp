#include "content/templates/HudExtras.h"

#include <gtest/gtest.h>

#include "content/templates/HudHub.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/data/prefs.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/testing/clone_check.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "hud/GamePlayUIController.h"
#include "hud/GameplayTutorialManager.h"
#include "hud/MedicButton.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player/testing/WeaponRig.h"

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
    // This player carries no grenades: the HUD's grenade button is hidden, so the grenade lesson
    // is skipped instead of slowing the game for a throw he cannot make.
    EXPECT_FALSE(tutorial->grenadeButtonVisuals->activeSelf());
    tutorial->OnEnemyKilled();
    tutorial->OnEnemyKilled();
    EXPECT_TRUE(log.contains("GameplayTutorialManager grenadeButtonVisuals not active"));
    EXPECT_FALSE(tutorial->isTutorialActive);
    EXPECT_FALSE(tutorial->darkOverlay->activeSelf());
    EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
}

// The grenade lesson with a player rig behind the HUD: it starts only for a player who has a
// grenade to throw, and a tap on its lifted button throws one, which ends it.
TEST(HudExtras, TheGrenadeLessonWaitsForAGrenadeToThrowAndATapOnItsButtonThrowsOne) {
    struct Case {
        const char* name;
        bool grenadeWeapon;
        int stored;
        bool lesson;
    };
    const Case cases[] = {
        {"two grenades", true, 2, true},
        {"none left", true, 0, false},
        {"no grenade weapon", false, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player_test::WeaponRig rig(player_test::WeaponRig::Options{false});
        engine::Ref<engine::SceneObject> hud = engine::create("HudExtrasTestHud");
        ASSERT_TRUE(hud);
        rig.addWeapon("EmptyHands");
        rig.addWeapon("Pistol", 36);
        if (c.grenadeWeapon) {
            WeaponBehavior& grenade = rig.addWeapon("Grenade");
            grenade.cycleSelect = false;
            grenade.isThrowable = true;
            rig.weapons->grenadeOrder.push_back(rig.weapons->weaponOrder.back());
        }
        engine::Prefs::setInt("grenades", c.stored);
        rig.begin(3.5);
        GameplayTutorialManager& tutorial = *GameplayTutorialManager::Instance;
        EXPECT_EQ(tutorial.grenadeButtonVisuals->activeSelf(), c.lesson) << "the HUD's grenade button";
        tutorial.OnEnemyKilled();
        tutorial.OnEnemyKilled();
        ASSERT_EQ(tutorial.isTutorialActive, c.lesson);
        if (!c.lesson) {
            EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
            continue;
        }
        EXPECT_FLOAT_EQ(engine::timeScale(), 0.05f);
        ASSERT_TRUE(tutorial.grenadeButton->activeInHierarchy());
        const auto corners = tutorial.grenadeButton->find<engine::UiRect>()->worldCorners();
        const engine::Vector2 centre{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
        engine::Input::source().touch(5, centre, engine::TouchPhase::Began);
        rig.frames(1);
        engine::Input::source().touch(5, centre, engine::TouchPhase::Ended);
        rig.frames(1);
        EXPECT_EQ(engine::Prefs::getInt("grenades"), 1) << "one thrown";
        EXPECT_EQ(engine::Prefs::getInt("Tutorial_Grenade_Used"), 1);
        EXPECT_FALSE(tutorial.isTutorialActive);
        EXPECT_FALSE(tutorial.grenadeButton->activeSelf());
        EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
    }
}
