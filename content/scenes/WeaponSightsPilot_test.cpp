#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "content/scenes/testing/RangeView.h"
#include "engine/core/autopilot.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/testing/alloc_counter.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "engine/kits/shake/camera_shake.h"
#include "engine/core/lifecycle.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "player/AutoAssistController.h"
#include "player/FPSPlayer.h"
#include "player/PlayerCameraControl.h"
#include "player/ShellEjection.h"
#include "player/WeaponEffects.h"
#include "player/InputControlFPS.h"
#include "player/Ironsights.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponPivot.h"

namespace weapon_sights_pilot_test {

// The range with the player's input switched off and written by the test, in first person (the
// player prefers it), facing the open floor on his left, the rifle drawn with a magazine that
// lasts the whole test.
struct SightsRange : range_test::RangeView {
    WeaponBehavior* rifle = nullptr;

    SightsRange() : range_test::RangeView(-90.0f, true) {
        rifle = draw("Rifle");
        if (rifle) rifle->bulletsPerClip = rifle->bulletsLeft = 5000;
    }
    // Walking to and fro, aimed for a second and a half of every three, the trigger held for a
    // second of every second and a half, so that the barrel smokes in the pauses.
    void play(int frames) {
        for (int i = 0; i < frames; ++i) {
            const int phase = (played / 90) % 4;
            input->moveY = phase == 0 || phase == 3 ? 1.0f : -1.0f;
            input->zoomHold = phase < 2;
            input->fireHold = played % 90 < 60;
            ++played;
            world.runFrames(1);
            watch();
        }
    }
    // What the frame showed: each effect of the shots, counted without allocating.
    void watch() {
        const Ironsights* sights = player->IronsightsComponent.get();
        const WeaponPivot* pivot = sights ? sights->WeaponPivotComponent.get() : nullptr;
        const PlayerCameraControl* camera = rifle->CameraControlComponent.get();
        thirdPersonFrames += camera && camera->thirdPersonActive ? 1 : 0;
        flashFrames += rifle->FPmuzzleRenderer && rifle->FPmuzzleRenderer->enabled() ? 1 : 0;
        lightFrames += rifle->muzzleLightComponent && rifle->muzzleLightComponent->enabled() ? 1 : 0;
        smokeFrames += rifle->muzzleSmokeParticles && rifle->muzzleSmokeParticles->particleCount() > 0 ? 1 : 0;
        barrelSmokeFrames += rifle->barrelSmokeParticles && rifle->barrelSmokeParticles->particleCount() > 0 ? 1 : 0;
        const engine::CameraShake* shake = engine::CameraShake::instance();
        shakeFrames += shake && shake->rotationOffset().sqrMagnitude() > 0.0f ? 1 : 0;
        swayFrames += sights && (sights->side != 0.0f || sights->raise != 0.0f) ? 1 : 0;
        pivotFrames += pivot && pivot->x != 0.0f ? 1 : 0;
        aimedFrames += player->zoomed ? 1 : 0;
        int shells = 0;
        for (const ShellEjection* shell : shellList) shells += shell->object().activeInHierarchy() ? 1 : 0;
        shellFrames += shells > 0 ? 1 : 0;
        if (const WeaponEffects* effects = weapons ? weapons->object().find<WeaponEffects>() : nullptr)
            tracerFrames += effects->npcTracerParticles && effects->npcTracerParticles->particleCount() > 0 ? 1 : 0;
    }
    void resetWatch() {
        thirdPersonFrames = flashFrames = lightFrames = smokeFrames = barrelSmokeFrames = shakeFrames = swayFrames =
            pivotFrames = aimedFrames = shellFrames = tracerFrames = 0;
        shellList.clear();
        engine::findAllOfType(shellList, true);
    }
    int played = 0;
    int thirdPersonFrames = 0, flashFrames = 0, lightFrames = 0, smokeFrames = 0, barrelSmokeFrames = 0;
    int shakeFrames = 0, swayFrames = 0, pivotFrames = 0, aimedFrames = 0, shellFrames = 0, tracerFrames = 0;
    std::vector<ShellEjection*> shellList;
};

// The first line of the pilot's step `step`, empty when it never reported it.
std::string sightsStep(const engine::LogCapture& log, const std::string& step) {
    const std::vector<std::string> texts = engine::test::textsWith(log, "[WeaponSights] " + step + ": ");
    return texts.empty() ? std::string() : texts.front();
}

// The script really does each of its steps: the range player aims only when the pilot aims, the
// rifle fires strings of exactly 1, 5 and 20 rounds, the jump leaves the ground and dead-zone
// zooming looks with the weapon to the edge of its box before the view turns.
TEST(WeaponSightsPilot, EveryStepOfTheScriptHappens) {
    engine::test::World world;
    engine::LogCapture log;
    std::unique_ptr<engine::Autopilot> pilot = engine::Autopilots::create("WeaponSights");
    ASSERT_TRUE(pilot);
    ASSERT_TRUE(engine::Scenes::load("WeaponRangeTest"));
    engine::Engine::setAutopilot(pilot.get());
    world.runFrames(1800);
    engine::Engine::setAutopilot(nullptr);
    struct StepRow {
        const char* step;
        std::vector<const char*> shows;
        std::vector<const char*> neverShows;
    };
    const StepRow rows[] = {
        {"rifle drawn", {"Rifle hip", "view 75.000", "weapon camera 50.000"}, {"third person"}},
        {"walking", {"Rifle hip", "view 75.000", "on the ground"}, {"sprinting"}},
        {"sprinting", {"Rifle hip", "view 85.000", ", sprinting"}, {}},
        {"aimed", {"Rifle aimed", "view 45.000", "look speed 0.600"}, {}},
        {"hip again", {"Rifle hip", "look speed 2.000"}, {}},
        {"string of 1", {"Rifle hip", "shots in the string 1,", "rounds 29"}, {"third person"}},
        {"string of 5", {"Rifle hip", "shots in the string 5,", "rounds 24"}, {"third person"}},
        {"aimed string of 20", {"Rifle aimed", "shots in the string 20,", "rounds 4"}, {"third person"}},
        {"in the air", {"Rifle hip", "in the air"}, {}},
        {"landed", {"on the ground"}, {}},
        {"dead-zone looking", {"Rifle aimed", "view 53.000", "dz looking on", "box 10.000/-5.000"}, {"view yaw -90.000"}},
        {"dead-zone back", {"dz looking on", "box -10.000/5.000"}, {}},
        {"zooming off", {"Rifle hip", "dz looking off", "view 75.000"}, {}},
    };
    for (const StepRow& row : rows) {
        const std::string line = sightsStep(log, row.step);
        ASSERT_FALSE(line.empty()) << row.step;
        for (const char* shown : row.shows) EXPECT_NE(line.find(shown), std::string::npos) << shown << " in " << line;
        for (const char* absent : row.neverShows) EXPECT_EQ(line.find(absent), std::string::npos) << absent << " in " << line;
    }
    EXPECT_EQ(engine::test::linesWith(log, "[WeaponSights] pose checksum "), 1);
    EXPECT_EQ(engine::test::linesWith(log, "Turning FPS Mode"), 0) << "the trigger switched the view";
}

TEST(WeaponSightsPilot, WalkingAimingAndAutomaticFireAllocateNothingOnceWarm) {
    SightsRange range;
    ASSERT_TRUE(range.rifle && range.input);
    range.play(720);  // the pools, the shell ring and the routines reach their most in use
    range.resetWatch();
    const int before = range.rifle->bulletsLeft;
    engine::Log::setEnabled(false);  // the game's lines are not its frames
    engine::test::AllocationScope allocations;
    range.play(600);
    const size_t count = allocations.count();
    engine::Log::setEnabled(true);
    EXPECT_EQ(count, 0u);
    EXPECT_LT(range.rifle->bulletsLeft, before - 50) << "it fired all along";
    // Every effect was on while counting: first person, aimed and hip, flash and light, muzzle and
    // barrel smoke, shells, tracers, the shake, the sway and the pivot.
    EXPECT_EQ(range.thirdPersonFrames, 0);
    EXPECT_GT(range.aimedFrames, 200);
    EXPECT_LT(range.aimedFrames, 400);
    for (const auto& [name, frames] :
         {std::pair{"flash", range.flashFrames}, std::pair{"light", range.lightFrames},
          std::pair{"muzzle smoke", range.smokeFrames}, std::pair{"barrel smoke", range.barrelSmokeFrames},
          std::pair{"shells", range.shellFrames}, std::pair{"tracers", range.tracerFrames},
          std::pair{"shake", range.shakeFrames}, std::pair{"sway", range.swayFrames},
          std::pair{"pivot", range.pivotFrames}})
        EXPECT_GT(frames, 0) << name;
    const engine::Camera* main = engine::Camera::main();
    ASSERT_TRUE(main);
    EXPECT_FALSE(std::isnan(main->fieldOfView));
    EXPECT_FALSE(std::isnan(range.rifle->transform().position().x));
}

}  // namespace weapon_sights_pilot_test
