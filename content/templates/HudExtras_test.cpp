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
#include "hud/WeaponStreak.h"
#include "frontend/GameUtils.h"
#include "frontend/shop/CustomGunsDetail.h"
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
        const engine::Vector2 centre = tutorial.grenadeButton->find<engine::UiRect>()->worldCentre();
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

// The streak lessons with a player rig behind the HUD. A streak button shows only while the
// player carries its streak weapon; a tap on it (lifted over the dark layer) ends its lesson and
// brings time back to full speed whether or not the button has a use left: with one it hands the
// player the streak weapon, without one it opens the refill offer.
TEST(HudExtras, AStreakLessonEndsWithATapOnItsButtonWhetherOrNotTheStreakHasAUse) {
    struct Case {
        const char* name;
        bool gunner;   // the minigun lesson (5th kill); else the launcher lesson (9th)
        bool carried;  // the player's inventory has the streak weapon
        bool refilled; // the button was refilled (a use earned) before the lesson
        bool tapped;
        // Expected
        bool lesson;        // the lesson started
        bool streakInHands; // the streak weapon was drawn
        bool offer;         // the refill offer opened
        int stockAfter;
    };
    const Case cases[] = {
        {"minigun not carried", true, false, false, true, false, false, false, 2},
        {"launcher not carried", false, false, false, true, false, false, false, 2},
        {"minigun, no use, tapped", true, true, false, true, true, false, true, 0},
        {"minigun, a use, tapped", true, true, true, true, true, true, false, 1},
        {"minigun, a use, not tapped", true, true, true, false, true, false, false, 2},
        {"launcher, no use, tapped", false, true, false, true, true, false, true, 0},
        {"launcher, a use, tapped", false, true, true, true, true, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player_test::WeaponRig rig(player_test::WeaponRig::Options{false});
        engine::Ref<engine::SceneObject> hud = engine::create("HudExtrasTestHud");
        ASSERT_TRUE(hud);
        rig.addWeapon("EmptyHands");
        rig.addWeapon("Pistol", 36, "TestPistol");
        if (c.carried) rig.addWeapon("StreakGun", 40, "TestRifle");
        const char* stockKey = c.gunner ? "gunnerstreak" : "launcherstreak";
        engine::Prefs::setInt(stockKey, 2);
        engine::Prefs::setInt("Tutorial_Grenade_Used", 1);
        if (!c.gunner) engine::Prefs::setInt("Tutorial_GunnerStreak_Used", 1);
        GameplayTutorialManager& tutorial = *GameplayTutorialManager::Instance;
        engine::SceneObject& button = c.gunner ? *tutorial.gunnerStreakButton : *tutorial.launcherStreakButton;
        WeaponStreak& streak = *button.find<WeaponStreak>();
        streak.weaponAssteFile = engine::AssetRef<CustomGunsDetail>::load("TestRifle");
        rig.begin(3.5);
        ASSERT_EQ(button.activeSelf(), c.carried) << "the streak button";
        ASSERT_EQ(rig.weapons->currentWeapon, 1);
        if (c.carried) {
            EXPECT_EQ(streak.streakWeaponComponent.get(), &rig.weapon(2));
            EXPECT_EQ(engine::Prefs::getInt(stockKey), 0) << "each match starts with no use";
        }
        if (c.refilled) streak.ReFillStreak(false);

        const int kills = c.gunner ? 5 : 9;
        for (int i = 0; i < kills; ++i) tutorial.OnEnemyKilled();
        ASSERT_EQ(tutorial.isTutorialActive, c.lesson);
        EXPECT_FLOAT_EQ(engine::timeScale(), c.lesson ? 0.05f : 1.0f);
        if (c.lesson && c.tapped) {
            const engine::Vector2 centre = button.find<engine::UiRect>()->worldCentre();
            engine::Input::source().touch(6, centre, engine::TouchPhase::Began);
            rig.frames(1);
            engine::Input::source().touch(6, centre, engine::TouchPhase::Ended);
            rig.frames(1);
            EXPECT_FALSE(tutorial.isTutorialActive);
            EXPECT_FALSE(tutorial.darkOverlay->activeSelf());
            EXPECT_EQ(engine::Prefs::getInt(c.gunner ? "Tutorial_GunnerStreak_Used" : "Tutorial_Launcher_Used"), 1);
            EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
        }
        rig.runUntil(engine::timeSinceSceneLoad() + 1.0);
        EXPECT_EQ(rig.weapons->currentWeapon, c.streakInHands ? 2 : 1);
        EXPECT_EQ(streak.streakRefilPanel->activeSelf(), c.offer);
        EXPECT_EQ(engine::Prefs::getInt(stockKey), c.stockAfter);
        if (!c.streakInHands) continue;
        EXPECT_EQ(rig.weapon(2).ammo, 0) << "a streak weapon has no reserve";
        // The minigun runs for its time, the launcher until its rounds are spent; then the
        // player has his own gun back.
        if (!c.gunner) rig.weapon(2).bulletsLeft = 0;
        rig.runUntil(engine::timeSinceSceneLoad() + (c.gunner ? streak.streakTime : 0.0f) + 1.2);
        EXPECT_EQ(rig.weapons->currentWeapon, 1);
        EXPECT_FALSE(GameUtils::currentSelectedStreak);
        EXPECT_TRUE(streak.thisButtonComponent->interactable);
        EXPECT_FLOAT_EQ(engine::timeScale(), 1.0f);
    }
}

// The refill offer of an empty streak button: closing it goes back to the match with the stock
// unchanged; a press while the streak weapon is already in the hands uses nothing.
TEST(HudExtras, AnEmptyStreakButtonOffersARefillAndASecondPressUsesNothing) {
    player_test::WeaponRig rig(player_test::WeaponRig::Options{false});
    engine::Ref<engine::SceneObject> hud = engine::create("HudExtrasTestHud");
    ASSERT_TRUE(hud);
    rig.addWeapon("EmptyHands");
    rig.addWeapon("Pistol", 36, "TestPistol");
    rig.addWeapon("Launcher", 4, "TestRifle");
    engine::Prefs::setInt("launcherstreak", 3);
    WeaponStreak& streak = *GameplayTutorialManager::Instance->launcherStreakButton->find<WeaponStreak>();
    streak.weaponAssteFile = engine::AssetRef<CustomGunsDetail>::load("TestRifle");
    rig.begin(3.5);
    EXPECT_EQ(streak.currentStreakQuantity, 0);
    EXPECT_EQ(streak.streaksQuantity->text, "0");
    EXPECT_EQ(streak.countBg->color, (engine::Color{1.0f, 0.0f, 0.0f, 1.0f}));

    streak.thisButtonComponent->onClick.raise();
    ASSERT_TRUE(streak.streakRefilPanel->activeSelf());
    engine::Transform* closeAt = streak.streakRefilPanel->transform().find("CloseBtn");
    ASSERT_NE(closeAt, nullptr);
    engine::Button* close = closeAt->object().find<engine::Button>();
    ASSERT_NE(close, nullptr);
    close->onClick.raise();
    EXPECT_FALSE(streak.streakRefilPanel->activeSelf());
    EXPECT_EQ(engine::Prefs::getInt("launcherstreak"), 0);
    EXPECT_EQ(rig.weapons->currentWeapon, 1);

    engine::LogCapture log;
    streak.ReFillStreak(false);
    EXPECT_TRUE(log.contains("Refil Streak called for : Launcher"));
    EXPECT_EQ(engine::Prefs::getInt("launcherstreak"), 3) << "the refill gives back the stored stock";
    EXPECT_EQ(streak.countBg->color, (engine::Color{0.0f, 1.0f, 0.0f, 1.0f}));
    streak.thisButtonComponent->onClick.raise();
    rig.frames(40);
    EXPECT_EQ(rig.weapons->currentWeapon, 2);
    EXPECT_EQ(streak.currentStreakQuantity, 2);
    streak.thisButtonComponent->onClick.raise();
    EXPECT_EQ(streak.currentStreakQuantity, 2) << "already in the hands";
    EXPECT_FALSE(streak.streakRefilPanel->activeSelf());
}
