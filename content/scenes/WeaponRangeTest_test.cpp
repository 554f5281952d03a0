#include <gtest/gtest.h>

#include <string>

#include "content/scenes/testing/RangeView.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/testing/log_lines.h"
#include "engine/testing/world.h"
#include "player/SmoothMouseLook.h"
#include "player/FPSPlayer.h"
#include "player/InputControlFPS.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/ShellEjection.h"
#include "player/WeaponBehavior.h"
#include "player/ZirObjectPool.h"

namespace {

using engine::Ref;
using engine::SceneObject;

// The range turned towards the tower behind the player, where no enemy draws automatic fire.
struct RangeView : range_test::RangeView {
    RangeView() : range_test::RangeView(180.0f) {}
    // The rifle drawn, seen in first person; null when the range has none.
    WeaponBehavior* rifleInFirstPerson() {
        if (!weapons || !input) return nullptr;
        WeaponBehavior* rifle = draw("Rifle");
        if (auto* control = engine::findFirstOfType<PlayerCameraControl>()) control->thirdPersonActive = false;
        world.runFrames(30);
        return rifle;
    }
};

// The rifle's shot shows its tinted flash with the light, puffs two smoke particles (rate 2.5),
// throws a shell from the slot of six and sends a tracer.
TEST(WeaponRangeEffects, TheRiflesShotFlashesSmokesAndThrowsAShell) {
    RangeView range;
    WeaponBehavior* rifle = range.rifleInFirstPerson();
    ASSERT_TRUE(rifle);
    ASSERT_TRUE(rifle->FPmuzzleRenderer && rifle->muzzleLightComponent && rifle->muzzleSmokeParticles);
    const int rounds = rifle->bulletsLeft;
    rifle->Fire();
    EXPECT_EQ(rifle->bulletsLeft, rounds - 1);
    EXPECT_TRUE(rifle->FPmuzzleRenderer->enabled());
    const float alpha = rifle->FPmuzzleRenderer->findColor("_TintColor").value_or(engine::Color{}).a;
    EXPECT_GE(alpha, 0.4f);
    EXPECT_LE(alpha, 0.5f);
    EXPECT_TRUE(rifle->muzzleLightComponent->enabled());
    EXPECT_EQ(rifle->muzzleSmokeParticles->particleCount(), 2);
    ASSERT_TRUE(rifle->shell);
    EXPECT_TRUE(rifle->shell->find<ShellEjection>());
    const ZirObjectPool* pool = ZirObjectPool::instance.get();
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->objRegistry[static_cast<size_t>(rifle->shellRBPoolIndex)].pooledObjs.size(), 6u);
    EXPECT_NEAR(rifle->shell->transform().lossyScale().x, 4.0f, 1e-3f);
    const SceneObject* tracers = engine::findObject("TracerParticles");
    ASSERT_TRUE(tracers);
    EXPECT_EQ(tracers->find<engine::ParticleSystem>()->particleCount(), 1);
    range.world.runFrames(60);
    EXPECT_FALSE(rifle->FPmuzzleRenderer->enabled());
    EXPECT_FALSE(rifle->muzzleLightComponent->enabled());
}

// A string of five shots sets the barrel smoking in the pause after it. (Shots by the trigger
// switch the range to third person, where the smoke waits for the body model's smoke point.)
TEST(WeaponRangeEffects, FiveShotsSmokeTheRiflesBarrelInThePause) {
    RangeView range;
    WeaponBehavior* rifle = range.rifleInFirstPerson();
    ASSERT_TRUE(rifle);
    for (int shot = 0; shot < 5; ++shot) {
        rifle->Fire();
        range.world.runFrames(7);
    }
    EXPECT_EQ(rifle->bulletsJustFired, 5);
    EXPECT_TRUE(rifle->barrelSmokeActive);
    EXPECT_EQ(rifle->barrelSmokeParticles->particleCount(), 0);
    range.world.runUntil(engine::unscaledTime() + 0.5);
    EXPECT_GT(rifle->barrelSmokeParticles->particleCount(), 0);
}

// The minigun's barrels spin while the trigger is held and run down after.
TEST(WeaponRangeEffects, TheMinigunsBarrelsSpinUpAndDown) {
    RangeView range;
    ASSERT_TRUE(range.weapons && range.input);
    WeaponBehavior* minigun = range.draw("Minigun");
    ASSERT_TRUE(minigun && minigun->rotatoryBarrel);
    range.input->fireHold = true;
    range.world.runFrames(60);
    EXPECT_FLOAT_EQ(minigun->currentBarrelRotation, 100.0f);
    range.input->fireHold = false;
    range.world.runFrames(60);
    EXPECT_FLOAT_EQ(minigun->currentBarrelRotation, 0.0f);
}

}  // namespace
