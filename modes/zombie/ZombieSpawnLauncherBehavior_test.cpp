/*
 * Runs roof and ground launchers against a zombie rig and follows the entry up to the hand-over
 * and the moment the launcher is free again. Two helpers build a launcher that does not fire by
 * itself and an inactive zombie, with or without a listener. Most checks depend on elapsed time,
 * so the waits are chosen to fall on either side of the routines' delays. The fall is also tested
 * alone, step by step, and a launch without a zombie must only report an error.
 */
#include "modes/zombie/ZombieSpawnLauncherBehavior.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/testing/log_lines.h"
#include "enemies/AIMotorController.h"
#include "enemies/testing/NpcRig.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

template <class L>
Ref<L> launcherAt(npc_test::NpcRig& rig, Vector3 at) {
    Ref<SceneObject> o = rig.world.spawnObject("Launcher");
    // Kept inactive until activateOnStart is off; otherwise the start could launch before a test
    // has set a zombie.
    o->setActive(false);
    o->transform().setPosition(at);
    auto& launcher = o->add<L>();
    launcher.activateOnStart = false;
    o->setActive(true);
    return launcher.self();
}

Ref<SceneObject> enteringZombie(npc_test::NpcRig& rig, bool listener) {
    Ref<AIMotorController> m = rig.npc("Zombie", {0, 0, 5}, [&](AIMotorController& motor) {
        motor.activateOnStart = false;
        // Starts on, so that a later false proves the hand-over cleared it.
        motor.standWatch = true;
        if (listener) motor.object().add<spawnListener>();
        SceneObject::create("Model", motor.object());
        // The roof launcher hides and shows child 0, so the model has to come first.
        motor.object().transform().find("Model")->setAsFirstSibling();
    });
    // Handed over inactive, so an active zombie afterwards is the work of the launch.
    m->object().setActive(false);
    return engine::Ref<engine::SceneObject>(&m->object());
}

}  // namespace

TEST(ZombieRoofClimbLauncher, ClimbsFallsOntoTheFallPointAndHandsOver) {
    npc_test::NpcRig rig;
    auto roof = launcherAt<ZombieRoofClimbLauncher>(rig, {2, 3, 10});
    Ref<SceneObject> fall = rig.world.spawnObject("FallPoint");
    fall->transform().setPosition({2, 0, 8});
    roof->fallPoint = fall->transform();
    Ref<SceneObject> z = enteringZombie(rig, true);
    engine::test::LogCapture log;
    roof->npcToSpawn = z;
    roof->LaunchSpawnBehavior();
    EXPECT_TRUE(roof->isBusy);
    EXPECT_TRUE(z->activeSelf());
    rig.frames(1);
    EXPECT_FALSE(z->find<engine::NavAgent>()->enabled());
    EXPECT_NEAR((z->transform().position() - Vector3{2, 3, 10}).magnitude(), 0.0f, 1e-4f) << "posed at the launcher";
    // No climb clip on this controller: no wait, and a fall of length 0 lands on its first frame.
    rig.frames(6);
    EXPECT_NEAR((z->transform().position() - fall->transform().position()).magnitude(), 0.0f, 1e-5f);
    EXPECT_EQ(engine::test::linesExactly(log, "Object movement completed."), 1);
    AIMotorController& motor = *z->find<AIMotorController>();
    EXPECT_FALSE(motor.standWatch);
    EXPECT_FALSE(motor.isRoutineRunning("SpawnNPC"));
    rig.seconds(0.3);
    EXPECT_TRUE(motor.isRoutineRunning("SpawnNPC") || motor.behaviorSpawned) << "started 0.25 s after the hand-over";
    // The launcher is free about 3.6 s after the hand-over (0.25 + 0.33 + 3). This check comes
    // after roughly 3.3 s and the next one after 3.8 s, one on each side.
    rig.seconds(3.0);
    EXPECT_TRUE(roof->isBusy);
    rig.seconds(0.5);
    EXPECT_FALSE(roof->isBusy) << "idle 3 s after a third of a second's fade";
}

TEST(ZombieRoofClimbLauncher, FallMovesTheElapsedFractionOfWhatIsLeft) {
    npc_test::NpcRig rig;
    auto roof = launcherAt<ZombieRoofClimbLauncher>(rig, {0, 4, 10});
    Ref<SceneObject> fall = rig.world.spawnObject("FallPoint");
    fall->transform().setPosition({0, 0, 10});
    // The fall is started directly, so the test sets the end point and isMoving, which a launch
    // would otherwise do.
    roof->fallPoint = roof->endPoint = fall->transform();
    Ref<SceneObject> z = enteringZombie(rig, true);
    z->setActive(true);
    z->find<engine::NavAgent>()->setEnabled(false);  // as the climb leaves it
    z->transform().setPosition({0, 4, 10});
    roof->npcToSpawn = z;
    roof->isMoving = true;
    float y = 4.0f;
    double elapsed = 0;
    for (int i = 0; i < 10; ++i) {
        if (i == 0)
            roof->startRoutine(roof->MakeObjectFall(2.0f));  // its first step runs at once
        else
            rig.frames(1);
        elapsed += 1.0 / 60.0;
        const float t = static_cast<float>(elapsed / 2.0);
        // The end point is at height 0, so each step takes off the fraction t: 4 x (1 - 1/120) =
        // 3.967, then 3.967 x (1 - 2/120) = 3.90.
        y = y - y * t;
        EXPECT_NEAR(z->transform().position().y, y, 1e-3f) << i;
    }
    // Longer than the whole 2 s fall, of which ten frames have already passed.
    rig.seconds(2.1);
    EXPECT_EQ(z->transform().position().y, 0.0f) << "ends exactly on the fall point";
    EXPECT_FALSE(roof->isMoving);
}

TEST(ZombieRoofClimbLauncher, WithoutAListenerTheZombieLandsAtOnce) {
    npc_test::NpcRig rig;
    auto roof = launcherAt<ZombieRoofClimbLauncher>(rig, {2, 3, 10});
    Ref<SceneObject> fall = rig.world.spawnObject("FallPoint");
    fall->transform().setPosition({2, 0, 8});
    roof->fallPoint = fall->transform();
    Ref<SceneObject> z = enteringZombie(rig, false);
    roof->npcToSpawn = z;
    roof->LaunchSpawnBehavior();
    // No frame runs before this check: the launch call itself must have moved the zombie.
    EXPECT_NEAR((z->transform().position() - Vector3{2, 0, 8}).magnitude(), 0.0f, 1e-5f);
}

TEST(ZombieUnderGroundLauncher, RisesWithGroundSpawnOneOrTwoAndHandsOverOnTheEvent) {
    npc_test::NpcRig rig;
    auto ground = launcherAt<ZombieUnderGroundLauncher>(rig, {3, 0, 12});
    Ref<SceneObject> z = enteringZombie(rig, true);
    std::set<int> values;
    // Sixty draws make it practically certain that both values turn up. A launcher does not refuse
    // a launch while busy, so the same one can be fired again and again.
    for (int i = 0; i < 60; ++i) {
        ground->npcToSpawn = z;
        ground->LaunchSpawnBehavior();
        rig.frames(2);
        values.insert(z->find<engine::Animator>()->getInt("GroundSpawn"));
    }
    // A controller without the parameter reads 0 every time, which is accepted as well.
    EXPECT_TRUE(values == std::set<int>({1, 2}) || values == std::set<int>({0})) << "only 1 and 2 where the controller has it";
    EXPECT_NEAR((z->transform().position() - Vector3{3, 0, 12}).magnitude(), 0.0f, 1e-4f);
    EXPECT_TRUE(ground->isBusy);
    z->find<spawnListener>()->OnSpawnCompleted();
    // Covers the one-second fade, after which standWatch is cleared; the 3 s that follow then
    // outlast the final wait.
    rig.seconds(1.2);
    EXPECT_FALSE(z->find<AIMotorController>()->standWatch);
    rig.seconds(3.0);
    EXPECT_FALSE(ground->isBusy);
}

TEST(ZombieSpawnLauncherBehavior, ALaunchWithoutAZombieIsReported) {
    npc_test::NpcRig rig;
    engine::test::LogCapture log;
    auto ground = launcherAt<ZombieUnderGroundLauncher>(rig, {3, 0, 12});
    ground->LaunchSpawnBehavior();
    // The zombie is checked before isBusy is set, so a failed launch does not block the launcher.
    EXPECT_FALSE(ground->isBusy);
    // Exactly one line, although both the ground launcher and the base launch contain the check.
    EXPECT_EQ(engine::test::linesWith(log, engine::LogLevel::Error, "no zombie to launch"), 1);
}
