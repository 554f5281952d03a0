// One cover enemy on a 20 × 20 m walkable floor, with its brain and animation driver at work. Its
// motor is switched off and the scene has no pools, so its gun's bursts send nothing: the tests,
// and the autopilot "CoverEnemyBrainScript", write their fields directly (engaging, cover, reloads,
// the ends of burst sequences, alongside the gun's own) and kill the
// enemy through its body hit box at 8 s; the autopilot prints the brain's state and the driver's
// bools once a second.
#include <string>

#include "content/scenes/greybox.h"
#include "engine/anim/animator.h"
#include "engine/core/autopilot.h"
#include "engine/core/enum_names.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_source.h"
#include "engine/physics/physics.h"
#include "missions/BodyPartHealth.h"
#include "missions/coverenemies/AIBrain.h"
#include "missions/coverenemies/AIBrainAnimationsController.h"
#include "missions/coverenemies/AIFireBrain.h"
#include "missions/coverenemies/PlayerMovementController.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

}  // namespace

ENGINE_SCENE(CoverEnemyBrainTest, Fixture, "one cover enemy with its brain and animation driver on a floor") {
    Ref<SceneObject> floor = SceneObject::create("Floor");
    floor->transform().setPosition({0.0f, -0.5f, 0.0f});
    floor->add<engine::BoxCollider>().setSize({20.0f, 1.0f, 20.0f});
    floor->add<engine::NavSource>().setBox({}, {20.0f, 1.0f, 20.0f});
    greybox::look(*floor, "Box", {20.0f, 1.0f, 20.0f}, "CoverEnemyFloor", {0.5f, 0.52f, 0.48f, 1.0f});

    if (Ref<SceneObject> enemy = engine::create("CoverEnemy", {}, engine::Quaternion::identity())) {
        enemy->setName("Enemy");
        // The brain is shown on its own: its tests and the autopilot play the motor's part.
        if (auto* motor = enemy->find<PlayerMovementController>()) motor->setEnabled(false);
        enemy->setActive(true);
    }
    greybox::viewCamera({0.0f, 4.0f, -8.0f}, {0.0f, 1.0f, 0.0f});
}

namespace {

void coverEnemyBrainTestSay(const std::string& text) { engine::logInfo("[CoverEnemyBrainTest] " + text); }

// The motor and the gun as the autopilot plays them: arriving at a firing point, bursts that
// end, a stay in low cover, then the death.
class CoverEnemyBrainPilot : public engine::Autopilot {
public:
    void frameStart() override {
        const auto f = engine::frameCount();
        if (!Bind()) return;
        if (f == 60) Arrive(true);
        if (f == 120 || f == 300 || f == 400) EndBurst();
        if (f == 240) brain->getEngaged = true;
        if (f == 330) TakeCover();
        if (f == 390) Arrive(false);
        if (f == 480) Kill();
        if (f == 540) {
            brain->getEngaged = true;
            coverEnemyBrainTestSay("engaged after death");
        }
    }

    void frameEnd() override {
        const auto f = engine::frameCount();
        if (f % 60 != 0 || !brain) return;
        std::string line = "t=" + std::to_string(f / 60) + " state=" + engine::enumName(brain->currentState) +
                           " reloading=" + std::to_string(brain->isReloading) +
                           " engaged=" + std::to_string(brain->getEngaged) + " starts=" + std::to_string(starts) +
                           " alive=" + std::to_string(brain->isPlayerActive) + " bools=";
        if (const engine::Animator* animator = brain->find<engine::Animator>())
            for (const char* name : {"Idle", "Crouching", "LowCover", "Sprint", "OnLocomotion", "WalkForward",
                                     "Firing", "FiringIdle", "MoveForward", "MoveBackward", "StrafeLeft",
                                     "StrafeRight"})
                line += animator->getBool(name) ? "1" : "0";
        coverEnemyBrainTestSay(line);
    }

private:
    bool Bind() {
        if (brain) {
            if (gun && gun->isFiringNow && !firing) {
                firing = true;
                ++starts;
                if (driver) driver->PlayFiring(true);
            }
            return true;
        }
        SceneObject* enemy = engine::findObject("Enemy");
        brain = enemy ? enemy->find<AIBrain>() : nullptr;
        if (!brain) return false;
        driver = enemy->find<AIBrainAnimationsController>();
        motor = enemy->find<PlayerMovementController>();
        gun = enemy->findInChildren<AIFireBrain>();
        brain->OnReloadEndEvents.add([] { coverEnemyBrainTestSay("reload begins"); });
        brain->OnPlayerDied.add([this] {
            coverEnemyBrainTestSay("died");
            if (driver) driver->PlayerDied();
        });
        return true;
    }

    // At a firing point: standing or crouched, allowed to reload, engaged.
    void Arrive(bool standing) {
        if (!motor) return;
        coverEnemyBrainTestSay(standing ? "at the firing point" : "out of cover, crouched");
        motor->isInCover = false;
        motor->canReload = true;
        brain->getEngaged = true;
        if (driver) driver->PlayIsIdle(standing);
    }

    // The gun's burst sequence ends outside cover: the brain draws its next state.
    void EndBurst() {
        if (!gun) return;
        gun->isFiringNow = false;
        firing = false;
        if (motor && motor->isInCover) return;
        brain->UpdateCurrentStateOnExitAttack();
        coverEnemyBrainTestSay("burst over, next " + engine::enumName(brain->currentState));
    }

    void TakeCover() {
        if (!motor) return;
        coverEnemyBrainTestSay("low cover");
        motor->isInCover = true;
        motor->canReload = false;
        brain->getEngaged = false;
        if (driver) driver->TakeCover();
    }

    void Kill() {
        SceneObject* enemy = engine::findObject("Enemy");
        engine::Transform* body = enemy ? enemy->transform().find("Body") : nullptr;
        if (BodyPartHealth* box = body ? body->object().find<BodyPartHealth>() : nullptr) {
            coverEnemyBrainTestSay("body hit 150");
            box->TakeDamage(150.0f, nullptr, engine::Hit{});
        }
    }

    engine::Ref<AIBrain> brain;
    engine::Ref<AIBrainAnimationsController> driver;
    engine::Ref<PlayerMovementController> motor;
    engine::Ref<AIFireBrain> gun;
    bool firing = false;
    int starts = 0;
};

}  // namespace

ENGINE_AUTOPILOT(CoverEnemyBrainScript, CoverEnemyBrainPilot, "CoverEnemyBrainTest: drives the brain through cover, reloads and bursts, then kills the enemy")
