/*
 * Plays the drop demo headless from the ride to the looted crate, with the scene's autopilot
 * supplying the input. Simulated time carries the run: the checks sit between calls that advance
 * the world, so their order follows the pilot's steps and moving one changes the moment it looks
 * at. Components are looked up once after the first frames and then read through the same
 * pointers. The later half compares the player's weapons and reserve rounds with a count taken
 * soon after the landing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "content/scenes/battleroyale/br_drop_parts.h"
#include "engine/core/autopilot.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/prefs.h"
#include "engine/render/camera.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "modes/battleroyale/CrateDrop.h"
#include "modes/battleroyale/LandingController.h"
#include "modes/battleroyale/PlayerLanding.h"
#include "modes/battleroyale/SpawnTracker.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"

namespace {

// Searches the active scene root by root and returns the first match, so root order decides
// between several. Null when no scene is active or nothing matches.
template <class T>
T* brDropFind() {
    const engine::Scene* scene = engine::Scenes::active();
    for (size_t i = 0; scene && i < scene->rootCount(); ++i)
        if (T* found = scene->root(i).findInChildren<T>(true)) return found;
    return nullptr;
}

}  // namespace

TEST(BRDropDemo, TheDropHandsOverAtTheLandingAndThePlayerTakesGroundAndCrateWeapons) {
    engine::test::World world;
    engine::LogCapture log;
    ASSERT_TRUE(engine::Scenes::load("BRDropDemo"));
    std::unique_ptr<engine::Autopilot> pilot = engine::Autopilots::create("BRDropDemo");
    ASSERT_TRUE(pilot);
    // The engine gets a raw pointer while the test keeps ownership, so the pilot has to outlive
    // every frame that runs with it.
    engine::Engine::setAutopilot(pilot.get());
    world.frame();
    world.frame();
    auto* ride = brDropFind<LandingController>();
    auto* landing = brDropFind<PlayerLanding>();
    auto* handOver = brDropFind<br_drop_parts::BRDropHandOver>();
    ASSERT_TRUE(ride && landing && handOver && FPSPlayer::instance);
    FPSPlayer& player = *FPSPlayer::instance;
    EXPECT_TRUE(player.invulnerable);  // waiting, unseen, for the landing
    for (const auto& camera : handOver->playerCameras) EXPECT_FALSE(camera->enabled());

    // The pilot taps on the first frame at or after 6.0 s; the extra 0.2 s leaves frames for the
    // tap to take effect.
    world.runUntil(6.2);
    EXPECT_TRUE(ride->IsReleased);  // the dive button, before the timer
    float openedAt = -1.0f, landedAt = -1.0f, lowestFallHeight = 1e9f;
    // Without a landing the loop stops at 30 s with landedAt still -1, and the assertions below
    // fail instead of the run hanging.
    while (engine::unscaledTime() < 30.0 && landedAt < 0.0f) {
        world.frame();
        if (landing->GliderOpened && openedAt < 0.0f) {
            openedAt = engine::time();
            EXPECT_LE(landing->distance, 100.0f);
            EXPECT_GT(landing->distance, 98.0f);
        }
        // Heights count only while the glider is closed. Falling from 101 m to 99.5 m in one
        // frame, which opens it, leaves 101 as the lowest.
        if (!landing->GliderOpened) lowestFallHeight = std::min(lowestFallHeight, landing->distance);
        if (handOver->landed) landedAt = engine::time();
    }
    ASSERT_GT(openedAt, 0.0f);
    ASSERT_GT(landedAt, openedAt);
    EXPECT_GT(lowestFallHeight, 100.0f);
    // The first-person player stands where the diver came down, and plays.
    EXPECT_LT((player.transform().position() - landing->transform().position()).magnitude(), 0.5f);
    EXPECT_FALSE(landing->object().activeSelf());
    EXPECT_FALSE(player.invulnerable);
    for (const auto& camera : handOver->playerCameras) EXPECT_TRUE(camera->enabled());
    ASSERT_TRUE(landing->SmouthMouseLookComponent);
    EXPECT_TRUE(landing->SmouthMouseLookComponent->enabled());
    world.runUntil(landedAt + 2.1);
    EXPECT_TRUE(landing->AutoAimDownPopUp->activeSelf());
    EXPECT_EQ(engine::Prefs::getInt("AutoDialoguePopUp"), 1);

    PlayerWeapons& weapons = *player.PlayerWeaponsComponent;
    // Sums the rounds of every weapon slot, skipping empty ones, so merely switching weapons
    // leaves the total alone.
    const int reserveBefore = [&] {
        int n = 0;
        for (const auto& o : weapons.weaponOrder)
            if (auto* w = o ? o->find<WeaponBehavior>() : nullptr) n += w->ammo;
        return n;
    }();
    world.runUntil(60.0);
    // The ground rifle (weapon 3) and then the crate's sidearm (weapon 1) went to the hands.
    EXPECT_EQ(engine::test::linesExactly(log, "Picking Weapon"), 1);
    EXPECT_EQ(weapons.currentWeapon, 1);
    ASSERT_TRUE(SpawnTracker::Instance);
    EXPECT_EQ(SpawnTracker::Instance->usedSpawnPoints.size(), 1u);  // the rifle's point stays empty
    // A crate landed and left its loot box, which threw its four items.
    auto* firstBox = brDropFind<CrateDrop>();
    ASSERT_TRUE(firstBox);
    EXPECT_EQ(firstBox->spawnPositions.size(), 4u);
    int reserveAfter = 0;
    for (const auto& o : weapons.weaponOrder)
        if (auto* w = o ? o->find<WeaponBehavior>() : nullptr) reserveAfter += w->ammo;
    EXPECT_GT(reserveAfter, reserveBefore);  // the ammunition walked over
    // Locals are destroyed in reverse order, the pilot before the world, so the engine must drop
    // its pointer first.
    engine::Engine::setAutopilot(nullptr);
}
