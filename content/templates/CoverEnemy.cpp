// The cover enemy a mission stage creates: its health, motor, brain and animation driver on the
// root (in this order, so the motor's frame runs before the brain's), the navigation agent, the
// animator, the spine aim and its path line; a gun with its muzzle on a child; head and body hit
// boxes; the HUD marker's pivot and the focus highlight. The root is authored inactive: the stage
// configures a copy, then activates it.
#include "content/templates/CoverRig.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/tags.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/kits/ik/aim_ik.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics.h"
#include "engine/render/line.h"
#include "engine/render/particle_system.h"
#include "missions/BodyPartHealth.h"
#include "missions/CharacterHealth.h"
#include "missions/coverenemies/AIBrain.h"
#include "missions/coverenemies/AIBrainAnimationsController.h"
#include "missions/coverenemies/AIFireBrain.h"
#include "missions/coverenemies/PlayerMovementController.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

constexpr int enemiesLayer = 10;

Ref<SceneObject> enemyChild(const char* name, SceneObject& parent, Vector3 localPosition) {
    Ref<SceneObject> o = SceneObject::create(name, parent);
    o->transform().setLocalPosition(localPosition);
    o->setLayer(enemiesLayer);
    return o;
}

BodyPartHealth& hitBox(SceneObject& parent, const char* name, Vector3 localPosition, Vector3 size) {
    Ref<SceneObject> o = enemyChild(name, parent, localPosition);
    o->add<engine::BoxCollider>().setSize(size);
    cover_content::addModel(*o, "Box", {}, size, "CoverEnemySkin", {0.45f, 0.5f, 0.35f, 1.0f});
    return o->add<BodyPartHealth>();
}

void coverEnemy(SceneObject& root) {
    engine::Layers::define(enemiesLayer, "Enemies");
    root.setActive(false);
    root.setLayer(enemiesLayer);

    auto& health = root.add<CharacterHealth>();
    auto& motor = root.add<PlayerMovementController>();
    motor.sprintSpeed = 4.0f;
    motor.walkSpeed = 2.0f;
    motor.possibleStatesOnExitCover = {playerMoveState::Move, playerMoveState::Idle};
    auto& brain = root.add<AIBrain>();
    brain.onFreExitStates = {AIStates::Reloading, AIStates::FiringIdle};
    root.add<AIBrainAnimationsController>();
    health.Health = 100;
    health.onDieEvent.bind(brain, "OnPlayerDeath");

    auto& agent = root.add<engine::NavAgent>();
    agent.radius = 0.4f;
    agent.stoppingDistance = 0.5f;  // the motor's arrival test compares a straight distance with it
    root.add<engine::Animator>().setController("CoverEnemy");

    // The spine chain the aim turns, with the gun held at the chest.
    Ref<SceneObject> spine = enemyChild("Spine", root, {0.0f, 1.0f, 0.0f});
    Ref<SceneObject> chest = enemyChild("Chest", *spine, {0.0f, 0.35f, 0.0f});
    Ref<SceneObject> gun = enemyChild("Gun", *chest, {0.25f, 0.0f, 0.35f});
    auto& fire = gun->add<AIFireBrain>();
    cover_content::addModel(*gun, "Box", {0.0f, 0.0f, 0.2f}, {0.08f, 0.12f, 0.6f}, "CoverEnemyGun",
                            {0.15f, 0.15f, 0.15f, 1.0f});
    Ref<SceneObject> muzzle = enemyChild("Muzzle", *gun, {0.0f, 0.0f, 0.5f});
    fire.rayDirection = muzzle->transform();
    fire.shootSound = engine::AudioClip::find("EnemyShot");
    auto& flash = muzzle->add<engine::ParticleSystem>();
    cover_content::setBurst(flash, 0.05f, 1.0f, 0.15f, 4);
    fire.shootParticle = flash;

    auto& solver = root.add<engine::AimSolver>();
    solver.bones = {{spine->transform(), 0.5f}, {chest->transform(), 1.0f}};
    solver.aimTransform = muzzle->transform();
    root.add<engine::AimDriver>().solver = solver;

    auto& head = hitBox(root, "Head", {0.0f, 1.7f, 0.0f}, {0.3f, 0.3f, 0.3f});
    head.IsHead = true;
    head.DamageScale = 2.0f;
    hitBox(root, "Body", {0.0f, 0.8f, 0.0f}, {0.6f, 1.3f, 0.35f});

    // The path it walks, drawn for debugging.
    auto& path = root.add<engine::Line>();
    path.startColor = path.endColor = {1.0f, 0.6f, 0.1f, 1.0f};

    // The HUD marker's pivot over the head, and the highlight shown while the player aims.
    Ref<SceneObject> pivot = enemyChild("HudPivot", root, {0.0f, 2.2f, 0.0f});
    motor.hudNavigationPivot = pivot;
    cover_content::addModel(*pivot, "Sphere", {}, {0.15f, 0.15f, 0.15f}, "CoverEnemyMarker", {1.0f, 0.2f, 0.2f, 1.0f});
    Ref<SceneObject> focus = enemyChild("FocusFx", root, {0.0f, 1.0f, 0.0f});
    motor.playerFocusEffect = focus;
    cover_content::addModel(*focus, "Capsule", {}, {0.9f, 1.1f, 0.9f}, "CoverEnemyFocus", {1.0f, 0.9f, 0.3f, 0.35f});
    focus->setActive(false);
}

}  // namespace

ENGINE_TEMPLATE(CoverEnemy) { coverEnemy(root); }

// The same enemy with a rocket launcher: slower, harder-hitting shots from the launcher pool.
ENGINE_TEMPLATE(CoverEnemyLauncher) {
    coverEnemy(root);
    AIFireBrain& fire = *root.findInChildren<AIFireBrain>(true);
    fire.isLauncherEnemy = true;
    fire.bulletForce = 40.0f;
    fire.damage = 20.0f;
}

// The same enemy with harder-hitting rifle shots (8 a hit): a burst of its costs a 100-point
// player most of the health, so a mission against it is lost without a medic kit.
ENGINE_TEMPLATE(CoverEnemyVeteran) {
    coverEnemy(root);
    root.findInChildren<AIFireBrain>(true)->damage = 8.0f;
}

// The same enemy firing the robot pool's bullets.
ENGINE_TEMPLATE(CoverEnemyRobotBullet) {
    coverEnemy(root);
    root.findInChildren<AIFireBrain>(true)->isRoboBullet = true;
}
