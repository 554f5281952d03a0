/*
 * Runs the PlayerCoreTest scene in a test world and checks the player rig, its HUD and the
 * services around it. Each test builds a world of its own, loads the scene and steps three frames
 * before it reads anything. From then on the scene is reached through its static instances, mostly
 * FPSPlayer, and not by object names. Some tests go on to deal damage, with or without an
 * attacker, and compare what the HUD, the death body and the killer camera show.
 */
#include <gtest/gtest.h>

#include <string>

#include "enemies/NPCRegistry.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/cameras/virtual_camera.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/ui/graphics.h"
#include "hud/DamageKillTextsController.h"
#include "hud/GamePlayUIController.h"
#include "hud/GameplayTutorialManager.h"
#include "hud/feedback/KillStreaksController.h"
#include "hud/feedback/KillTextResponder.h"
#include "hud/feedback/PickUpsRespondController.h"
#include "hud/feedback/PlayerKillsResponder.h"
#include "player/CrossHairController.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player/ZirObjectPool.h"
#include "services/ads/CheckForGameplayAd.h"
#include "services/util/CoinsManager.h"
#include "services/util/GenericUIDPooler.h"
#include "services/util/SoundsManager.h"

using engine::test::linesWith;

// The rig is a template: every link of the copy must point into the copy, not the prototype.
TEST(PlayerCoreTest, LoadsByNameWithAWorkingPlayerRig) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("PlayerCoreTest"));
    world.runFrames(3);
    ASSERT_TRUE(FPSPlayer::instance);
    FPSPlayer& player = *FPSPlayer::instance;
    EXPECT_FLOAT_EQ(player.hitPoints, 100.0f);
    EXPECT_FALSE(engine::Physics::layersCollide(8, 13));
    EXPECT_FALSE(engine::Physics::layersCollide(11, 12));
    // The rig's player is on layer 11 and the attacker templates are on 13, so this pair has to
    // collide even though the walker's and camera's clip masks leave out both layers.
    EXPECT_TRUE(engine::Physics::layersCollide(11, 13));
    ASSERT_TRUE(player.PlayerWeaponsComponent);
    EXPECT_TRUE(player.PlayerWeaponsComponent->object().activeInHierarchy());
    // The template builds Player as a child of the rig's root, so this shows that the running
    // player has been detached from it. Parts must therefore be reached through the player's own
    // links and not through the rig.
    EXPECT_EQ(player.transform().parentObject(), nullptr);  // the rig's root is gone
    EXPECT_EQ(engine::findObject("PlayerCoreRig (Clone)"), nullptr);
    ASSERT_TRUE(player.levelLoadFadeObj);
    EXPECT_TRUE(player.levelLoadFadeObj->activeInHierarchy());

    ASSERT_TRUE(ZirObjectPool::instance);
    // The first entry already holds its four objects before this test has dealt any damage.
    EXPECT_EQ(ZirObjectPool::instance->objRegistry[0].pooledObjs.size(), 4u);

    world.runUntil(0.75);
    EXPECT_EQ(player.levelLoadFadeObj->find<engine::Image>()->color.a, 1.0f);  // black until 0.8 s
    world.runUntil(1.8);
    // The fade starts at 0.8 s and lasts 2 s, so at 1.8 s it is (1.8 - 0.8) / 2 = half done. The
    // tolerance of 0.03 allows about 0.06 s of frame timing.
    EXPECT_NEAR(player.levelLoadFadeObj->find<engine::Image>()->color.a, 0.5f, 0.03f);
    world.runUntil(2.9);
    EXPECT_FALSE(player.levelLoadFadeObj->activeSelf());  // faded in from black over 2 s

    // More than the 100 hit points and without an attacker, so the camera has no killer to frame;
    // UpperChest is a bone the rig gives its death body.
    player.ApplyDamage(150, nullptr, false);
    EXPECT_TRUE(player.TPSDeathModel->activeInHierarchy());
    EXPECT_TRUE(player.FinalDealthCam->object().activeInHierarchy());
    EXPECT_EQ(player.FinalDealthCam->lookAt->name(), "UpperChest");
    // runUntil takes a point in time, not a duration, so the wait is added to the current unscaled
    // time.
    world.runUntil(engine::unscaledTime() + 1.0);
    // Slot 0 is EmptyHands, the first weapon the rig pushes into weaponOrder.
    EXPECT_EQ(player.PlayerWeaponsComponent->currentWeapon, 0);
}

namespace {

// The HUD of the scene shows the player's health and the drawn sidearm's rounds from the start.
TEST(PlayerCoreTest, HudShowsHealthAndRoundsFromTheStart) {
    engine::test::World world;
    // The capture has to exist before the scene loads, or the HUD's start-up lines would be missed
    // and the counts below would be wrong.
    engine::LogCapture log;
    ASSERT_TRUE(engine::Scenes::load("PlayerCoreTest"));
    world.runFrames(3);
    ASSERT_TRUE(GamePlayUIController::instance);
    ASSERT_TRUE(FPSPlayer::instance);
    const GamePlayUIController& hub = *GamePlayUIController::instance;
    EXPECT_EQ(linesWith(log, "GamePlayUIController.instance is missing"), 0);
    EXPECT_EQ(linesWith(log, "Updating Health bar"), 1);
    EXPECT_EQ(linesWith(log, "Adjusting Health bar"), 1);
    // Half full at the start: 100 hit points against the maximum of 200 checked further down.
    EXPECT_FLOAT_EQ(hub.healthBarImage->fillAmount(), 0.5f);
    EXPECT_EQ(hub.currentAmmoTxt->text, "8");  // the sidearm's magazine
    EXPECT_EQ(hub.totalAmmoTxt->text, "/48");

    FPSPlayer::instance->ApplyDamage(37.5f, nullptr, false);
    // No frame runs after the hit, so the label has to change within ApplyDamage itself: 100 -
    // 37.5 = 62.5, with the fraction kept.
    EXPECT_EQ(hub.currentHealthTxt->text, "62.5");
    EXPECT_EQ(hub.maxHealthTxt->text, "/200");
    // Enemies find the floating damage number through the hub's damage-text service.
    ASSERT_TRUE(DamageKillTextsController::instance);
    EXPECT_TRUE(DamageKillTextsController::instance->damageNumber);
}

// Every HUD part and scene service that match code reaches through its scene instance is there.
TEST(PlayerCoreTest, HudPartsAndServicesAreReachable) {
    engine::test::World world;
    engine::Scenes::load("PlayerCoreTest");
    world.runFrames(3);
    EXPECT_TRUE(PickUpsRespondController::instance);
    EXPECT_TRUE(KillTextResponder::Instance);
    EXPECT_TRUE(PlayerKillsResponder::instance);
    EXPECT_TRUE(KillStreaksController::instance);
    EXPECT_TRUE(GameplayTutorialManager::Instance);
    EXPECT_TRUE(CrossHairController::instance);
    EXPECT_TRUE(CoinsManager::instance);
    EXPECT_TRUE(SoundsManager::instance);
    EXPECT_TRUE(GenericUIDPooler::instance);
    // This scene is built without the ads facade, so the ad timer has to be present on its own.
    EXPECT_TRUE(CheckForGameplayAd::instance);
}

TEST(PlayerCoreTest, SceneLinksSoundsAndWeaponData) {
    engine::test::World world;
    ASSERT_TRUE(engine::Scenes::load("PlayerCoreTest"));
    world.runFrames(3);
    FPSPlayer& player = *FPSPlayer::instance;
    // Two null pointers would also be equal, so the next check is needed to prove that a registry
    // was found. The rig template leaves this link unset.
    EXPECT_EQ(player.NPCRegistryComponent.get(), NPCRegistry::instance.get());
    EXPECT_TRUE(player.NPCRegistryComponent);
    for (const engine::AudioClip* clip : {&player.painLittle, &player.painBig, &player.painDrown, &player.die,
                                          &player.dieDrown, &player.enterBulletTimeFx, &player.exitBulletTimeFx,
                                          &player.hitMarker}) {
        // The rig looks these clips up by name, so a wrong name shows only at run time.
        EXPECT_TRUE(*clip);
        EXPECT_GT(clip->length(), 0.0f);
    }
    for (const char* coin : {"CoinLaunch", "CoinHit"}) EXPECT_FLOAT_EQ(engine::AudioClip::find(coin).length(), 0.2f) << coin;

    // Both reticle images: the aiming one, and the hit marker hidden until a hit.
    ASSERT_TRUE(player.crosshairUiImage && player.hitmarkerUiImage);
    EXPECT_FALSE(player.hitmarkerUiImage->enabled());
    // The death body's two materials carry the emission the invulnerability glow drives.
    ASSERT_EQ(player.materialsList.size(), 2u);
    // The rig links a single renderer; the two entries come from its two materials.
    for (const auto& m : player.materialsList) EXPECT_TRUE(m->hasProperty("_EmissionIntensity"));

    // One weapon asset has a HUD icon, the other leaves it to the inventory's default.
    const PlayerWeapons& weapons = *player.PlayerWeaponsComponent;
    // Guards the fixed indices below, which follow the rig's push order: empty hands 0, sidearm 1,
    // blocking melee 2, rifle 3.
    ASSERT_GE(weapons.weaponOrder.size(), 4u);
    const CustomGunsDetail* pistol = weapons.weaponOrder[1]->find<WeaponBehavior>()->weaponAssetFile.get();
    const CustomGunsDetail* rifle = weapons.weaponOrder[3]->find<WeaponBehavior>()->weaponAssetFile.get();
    ASSERT_TRUE(pistol && rifle);
    EXPECT_FALSE(pistol->WeaponSprite.empty());
    EXPECT_TRUE(rifle->WeaponSprite.empty());
}

// The killer camera frames a soldier by its bones and a turret by itself.
TEST(PlayerCoreTest, KillerCameraFramesEachAttackerTemplate) {
    struct Case { const char* attacker; const char* lookAt; const char* follow; };
    // The turret has no bones to find, so both targets fall back to its root, which carries the
    // name given to a created copy.
    for (const Case& c : {Case{"HumanoidAttacker", "UpperChest", "Head"},
                          Case{"TurretAttacker", "TurretAttacker (Clone)", "TurretAttacker (Clone)"}}) {
        SCOPED_TRACE(c.attacker);
        // Built inside the loop so that the second attacker meets a living player and not the one
        // killed in the first round.
        engine::test::World world;
        ASSERT_TRUE(engine::Scenes::load("PlayerCoreTest"));
        world.runFrames(3);
        FPSPlayer& player = *FPSPlayer::instance;
        const engine::Vector3 front = player.transform().position() + engine::Vector3{0, 0, 6};
        engine::Ref<engine::SceneObject> enemy = engine::create(c.attacker, front, engine::Quaternion::identity());
        ASSERT_TRUE(enemy);
        player.ApplyDamage(500, enemy->transform(), false);
        // The body turns within ApplyDamage, as no frame has run since. The enemy stands at +6 on
        // z, so the direction to it is (0, 0, 1).
        EXPECT_NEAR(player.TPSDeathModel->transform().forward().z, 1.0f, 1e-4f);  // facing the killer
        world.runUntil(engine::unscaledTime() + 3.1);
        ASSERT_TRUE(player.FinalDealthCam->lookAt && player.FinalDealthCam->follow);
        EXPECT_EQ(player.FinalDealthCam->lookAt->name(), c.lookAt);
        EXPECT_EQ(player.FinalDealthCam->follow->name(), c.follow);
        // The death body has an UpperChest and a Head too, so the names alone can't tell whose
        // bones are framed; the root proves that they belong to the enemy.
        EXPECT_EQ(&player.FinalDealthCam->follow->root(), &enemy->transform());
    }
}

}  // namespace
