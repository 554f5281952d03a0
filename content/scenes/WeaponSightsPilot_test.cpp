#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "player/FPSPlayer.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponPivot.h"

namespace weapon_sights_pilot_test {

// The range with the player's input switched off and written by the test, facing the open floor
// on his left, the rifle drawn with a magazine that lasts the whole test.
struct SightsRange {
    engine::test::World world;
    engine::LogCapture log;
    FPSPlayer* player = nullptr;
    InputControlFPS* input = nullptr;
    WeaponBehavior* rifle = nullptr;

    SightsRange() {
        EXPECT_TRUE(engine::Scenes::load("WeaponRangeTest"));
        world.runFrames(2);
        player = FPSPlayer::instance.get();
        if (!player) return;
        input = player->object().find<InputControlFPS>();
        if (input) input->setEnabled(false);
        if (SmoothMouseLook* look = player->MouseLookComponent.get()) look->rotationX = -90.0f;
        world.runUntil(2.5);
        PlayerWeapons* weapons = player->PlayerWeaponsComponent.get();
        for (size_t i = 0; weapons && i < weapons->weaponOrder.size(); ++i)
            if (weapons->weaponOrder[i]->name() == "Rifle") {
                weapons->startRoutine(weapons->SelectWeapon(static_cast<int>(i), false, false, false));
                world.runUntil(engine::unscaledTime() + 1.2);
                rifle = weapons->CurrentWeaponBehaviorComponent.get();
            }
        if (rifle) rifle->bulletsPerClip = rifle->bulletsLeft = 5000;
    }
    // Walking to and fro, aimed for a second and a half of every three, the trigger held
    // throughout.
    void play(int frames) {
        for (int i = 0; i < frames; ++i) {
            const int phase = (played++ / 90) % 4;
            input->moveY = phase == 0 || phase == 3 ? 1.0f : -1.0f;
            input->zoomHold = phase < 2;
            input->fireHold = true;
            world.runFrames(1);
        }
    }
    int played = 0;
};

TEST(WeaponSightsPilot, WalkingAimingAndAutomaticFireAllocateNothingOnceWarm) {
    SightsRange range;
    ASSERT_TRUE(range.rifle && range.input);
    range.play(720);  // the pools, the shell ring and the routines reach their most in use
    const int before = range.rifle->bulletsLeft;
    engine::Log::setEnabled(false);  // the game's lines are not its frames
    engine::test::AllocationScope allocations;
    range.play(600);
    const size_t count = allocations.count();
    engine::Log::setEnabled(true);
    EXPECT_EQ(count, 0u);
    EXPECT_LT(range.rifle->bulletsLeft, before - 50) << "it fired all along";
    const engine::Camera* main = engine::Camera::main();
    ASSERT_TRUE(main);
    EXPECT_FALSE(std::isnan(main->fieldOfView));
    EXPECT_FALSE(std::isnan(range.rifle->transform().position().x));
}

}  // namespace weapon_sights_pilot_test
