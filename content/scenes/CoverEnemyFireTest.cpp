// The cover enemies' firing range: a walkable floor with firing points in its northern half, the
// target "PlayerTarget" (invincible unless switched) at the south edge in front of a metal wall, a
// breakable barrier piece on the line of fire of one point, the services the guns use (bullet,
// robot-bullet, rocket, sound and metal-impact pools, damage indicators, difficulty, the
// slow-motion director, the cover input) and a robot gun south-west of them. The enemies are
// configured as a stage configures its entries: each its own first point, a reach state of Idle,
// Crouched or LowCover, shifts to Move, Idle and LowCover, two bursts per sequence, continuous
// fire. "CoverEnemyFireTest" holds three enemies, "CoverEnemyFireTest20" twenty (and 128 bullets);
// both print, once a second, every gun's shots and hits and every enemy's state. No autopilot.
#include <string>
#include <vector>

#include "content/scenes/CoverEnemyMotorTest.h"
#include "content/scenes/greybox.h"
#include "content/templates/CoverRig.h"
#include "engine/anim/animator.h"
#include "engine/core/enum_names.h"
#include "engine/core/format.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/assets.h"
#include "engine/kits/ik/aim_ik.h"
#include "engine/kits/overlays/damage_indicators.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_config.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "enemies/DifficultyScaler.h"
#include "missions/BreakableBarrier.h"
#include "missions/CharacterHealth.h"
#include "missions/ImpactInteractable.h"
#include "missions/Projectile.h"
#include "missions/coverenemies/AIBrain.h"
#include "missions/coverenemies/AIFireBrain.h"
#include "missions/coverenemies/AIWaypointsManager.h"
#include "missions/coverenemies/PlayerMovementController.h"
#include "missions/coverenemies/RoboFire.h"
#include "missions/coverenemies/TargetSpot.h"
#include "missions/coverplayer/AnimStates.h"
#include "missions/coverplayer/Health.h"
#include "missions/coverplayer/InputControl.h"
#include "missions/coverplayer/PlayerHealth.h"
#include "missions/killcam/GameEffectsController.h"
#include "missions/particleHoming.h"
#include "player/ImpactObjects.h"
#include "player/ImpactsPoolManager.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

// The rocket of the launcher pool: a particle projectile with its homing settings.
void enemyRocket(SceneObject& root) {
    root.setActive(false);
    cover_content::setBurst(root.add<engine::ParticleSystem>(), 0.5f, 10.0f, 0.2f, 6);
    root.add<particleHoming>();
}

}  // namespace

ENGINE_TEMPLATE(CoverEnemyRocket) { enemyRocket(root); }

namespace {

// Counts every gun's shots, and among them those whose ray found the target, and prints them with
// each enemy's brain and motor state once a second.
class CoverEnemyFireReport : public engine::Behaviour {
    ENGINE_COMPONENT(CoverEnemyFireReport, engine::Behaviour)

public:
    struct Watched {
        Ref<SceneObject> enemy;
        Ref<AIBrain> brain;
        Ref<PlayerMovementController> motor;
        int shots = 0, hits = 0;
    };
    std::vector<Watched> enemies;
    Ref<RoboFire> robot;
    int robotShots = 0, robotHits = 0;
    Ref<Health> target;
    Ref<BreakableBarrier> barrier;

protected:
    void onStart() override {
        for (Watched& w : enemies)
            if (AIFireBrain* gun = w.enemy ? w.enemy->findInChildren<AIFireBrain>() : nullptr)
                gun->onStartFiring.add([&w] { Count(w.shots, w.hits); });
        if (robot) robot->OnFire.add([this] { Count(robotShots, robotHits); });
    }

    void onLateFrame() override {
        if (engine::frameCount() % 60 != 0) return;
        engine::logInfo([&] {
            std::string line = "[CoverEnemyFireTest] t=" + std::to_string(engine::frameCount() / 60);
            for (const Watched& w : enemies) {
                if (!w.enemy) continue;
                line += " " + w.enemy->name() + "=" + std::to_string(w.shots) + "/" + std::to_string(w.hits);
                if (w.brain) line += " " + engine::enumName(w.brain->currentState);
                if (w.motor)
                    line += " " + engine::enumName(w.motor->currentMoveState) + "@" +
                            (w.motor->currentSpot ? w.motor->currentSpot->object().name() : std::string("-")) +
                            (w.motor->isMoving ? " moving" : "");
                line += ";";
            }
            line += " robot=" + std::to_string(robotShots) + "/" + std::to_string(robotHits);
            if (target) line += " target=" + engine::toText(target->health, "F0");
            if (barrier) line += " barrier=" + engine::toText(barrier->HealthValue, "F0");
            return line;
        });
    }

private:
    // The shot just sent is the bullet pool's last hand-out: a hit when its arrival is the target.
    static void Count(int& shots, int& hits) {
        ++shots;
        ImpactsPoolManager* pools = ImpactsPoolManager::instance.get();
        if (!pools || pools->objRegistry.size() <= static_cast<size_t>(ImpactObjects::EnemyBullet)) return;
        const MultiDimensionalPool& entry = pools->objRegistry[static_cast<size_t>(ImpactObjects::EnemyBullet)];
        if (entry.pooledObjs.empty()) return;
        const size_t size = entry.pooledObjs.size();
        const SceneObject* last = entry.pooledObjs[(static_cast<size_t>(entry.nextActive) + size - 1) % size].get();
        const Projectile* bullet = last ? last->find<Projectile>() : nullptr;
        if (bullet && bullet->onBulletReachEvent.playerHealth) ++hits;
    }
};

struct FirePoolEntry {
    ImpactObjects kind;
    const char* prefab;
    int size;
};

void buildPools(SceneObject& root, int bullets) {
    const FirePoolEntry entries[] = {
        {ImpactObjects::EnemyBullet, "CoverBullet", bullets},   {ImpactObjects::RobotBullet, "CoverBullet", 4},
        {ImpactObjects::Laucher, "CoverEnemyRocket", 2},       {ImpactObjects::AudioSources, "PooledAudio", 16},
        {ImpactObjects::Metal, "CoverMetalImpact", 4},
    };
    auto& pools = root.add<ImpactsPoolManager>();
    pools.objRegistry.resize(static_cast<size_t>(ImpactObjects::RobotBullet) + 1);
    for (const FirePoolEntry& entry : entries) {
        MultiDimensionalPool& pool = pools.objRegistry[static_cast<size_t>(entry.kind)];
        pool.prefab = engine::Templates::get(entry.prefab);
        pool.poolSize = entry.size;
    }
}

void buildServices(SceneObject& root, int bullets) {
    buildPools(*SceneObject::create("Pools", root), bullets);
    SceneObject::create("DamageIndicators", root)->add<engine::DamageIndicatorManager>();
    auto& scaler = SceneObject::create("Difficulty", root)->add<DifficultyScaler>();
    scaler.config = engine::AssetRef<DifficultyConfig>::load("Default");
    SceneObject::create("GameEffectsController", root)->add<GameEffectsController>();
}

// The cover player's stand-in: a capsule tagged "Player" whose hit collider forwards to its Health,
// with the cover input (the enemies follow its zoom); enemies aim at its chest.
Transform& buildTarget(Vector3 at, Ref<Health>& health) {
    Ref<SceneObject> o = SceneObject::create("PlayerTarget");
    o->setTag("Player");
    o->transform().setPosition(at);
    auto& capsule = o->add<engine::CapsuleCollider>();
    capsule.setRadius(0.4f);
    capsule.setHeight(1.8f);
    capsule.setCenter({0.0f, 0.9f, 0.0f});
    greybox::look(*o, "Capsule", {0.8f, 0.9f, 0.8f}, "CoverTarget", {0.2f, 0.45f, 0.8f, 1.0f}, {0.0f, 0.9f, 0.0f});
    auto& hp = o->add<Health>();
    hp.Invincible = true;
    o->add<PlayerHealth>().healthReference = hp;
    health = hp;
    o->add<AnimStates>();
    o->add<InputControl>();
    Ref<SceneObject> chest = SceneObject::create("AimPoint", *o);
    chest->transform().setLocalPosition({0.0f, 1.2f, 0.0f});
    return chest->transform();
}

// The robot gun on a post, firing short continuous bursts at the target.
Ref<RoboFire> buildRobot(Vector3 at, Transform& aim) {
    Ref<SceneObject> robot = SceneObject::create("Robot");
    robot->transform().setPosition(at);
    greybox::look(*robot, "Box", {0.6f, 1.4f, 0.6f}, "CoverRobot", {0.55f, 0.55f, 0.6f, 1.0f}, {0.0f, 0.7f, 0.0f});
    Ref<SceneObject> muzzle = SceneObject::create("Muzzle", *robot);
    muzzle->transform().setLocalPosition({0.0f, 1.3f, 0.0f});
    muzzle->transform().setRotation(engine::Quaternion::lookRotation(aim.position() - muzzle->transform().position()));
    Ref<SceneObject> pivot = SceneObject::create("HudPivot", *robot);
    pivot->transform().setLocalPosition({0.0f, 1.9f, 0.0f});
    greybox::look(*pivot, "Sphere", {0.15f, 0.15f, 0.15f}, "CoverEnemyMarker", {1.0f, 0.2f, 0.2f, 1.0f});
    Ref<SceneObject> focus = SceneObject::create("FocusFx", *robot);
    greybox::look(*focus, "Box", {0.8f, 1.6f, 0.8f}, "CoverEnemyFocus", {1.0f, 0.9f, 0.3f, 0.35f}, {0.0f, 0.7f, 0.0f});
    focus->setActive(false);

    auto& gun = robot->add<RoboFire>();
    gun.rayDirection = muzzle->transform();
    gun.hudNavigationPivot = pivot;
    gun.playerFocusEffect = focus;
    gun.shootSound = engine::AudioClip::find("EnemyShot");
    gun.fireRate = 0.25f;
    gun.FireTime = 0.5f;
    gun.burstEndwait = 2.0f;
    gun.isContinuousFiring = true;
    return gun.self();
}

// A stage entry: its own first point, the reach state, the shifts, two bursts, continuous fire,
// and the target to chase and aim at.
Ref<SceneObject> enemy(int index, Vector3 at, AIWaypointsManager& manager, TargetSpot& first, Transform& aim,
                       bool sturdy) {
    static constexpr playerMoveState reach[] = {playerMoveState::Idle, playerMoveState::Crouched,
                                                playerMoveState::LowCover};
    const std::string name = "Enemy" + std::to_string(index + 1);
    Ref<SceneObject> e = cover_enemy_content::stageEnemy(
        name.c_str(), at, manager, &first, reach[index % 3],
        {playerMoveState::Move, playerMoveState::Idle, playerMoveState::LowCover}, &aim);
    if (!e) return e;
    if (AIFireBrain* gun = e->findInChildren<AIFireBrain>(true)) {
        gun->minBurstSequences = gun->maxBursetSequences = 2;
        gun->isContinuousFiring = true;
    }
    if (auto* driver = e->find<engine::AimDriver>()) driver->target = aim;
    // Walkers cross their neighbours' fire: on the crowded range nobody falls to it.
    if (CharacterHealth* health = sturdy ? e->find<CharacterHealth>() : nullptr) {
        health->Health = 1000000;
        health->MaxHealth = 1000000.0f;
    }
    e->setActive(true);
    return e;
}

void buildFireRange(int enemies, int bullets) {
    // One row of firing points across the floor, 3 m north of its middle, so no enemy stands in
    // another's line of fire; the target 4 m from the south edge.
    const bool large = enemies > 3;
    const int points = large ? 24 : 8;
    const float spacing = large ? 1.75f : 2.5f;
    const float halfSize = large ? 22.0f : 10.0f;
    greybox::solid("Floor", {0.0f, -0.5f, 0.0f}, {2 * halfSize, 1.0f, 2 * halfSize}, 0, "CoverEnemyFloor",
                   {0.5f, 0.52f, 0.48f, 1.0f});
    const Vector3 targetAt{0.0f, 0.0f, 4.0f - halfSize};
    Ref<SceneObject> wall = greybox::solid("MetalWall", {0.0f, 1.5f, 2.5f - halfSize},
                                           {2 * halfSize - 4.0f, 3.0f, 0.4f}, engine::NavAreaTable::notWalkable, "CoverMetal", {0.6f, 0.62f, 0.66f, 1.0f});
    wall->add<ImpactInteractable>().impactObject = ImpactObjects::Metal;

    AIWaypointsManager& manager = SceneObject::create("Waypoints")->add<AIWaypointsManager>();
    std::vector<TargetSpot*> spots;
    for (int i = 0; i < points; ++i) {
        const Vector3 at{(static_cast<float>(i) - static_cast<float>(points - 1) * 0.5f) * spacing, 0.0f, 3.0f};
        spots.push_back(&cover_enemy_content::addSpot(manager, ("P" + std::to_string(i + 1)).c_str(), at));
    }

    // Waist-high, a third of the way from the last enemy's first point to the target.
    const Vector3 east = spots[static_cast<size_t>(points * (enemies - 1) / enemies)]->transform().position();
    const Vector3 onLine = east + (targetAt - east) * 0.35f;
    Ref<SceneObject> barrier = greybox::solid("Barrier", {onLine.x, 0.8f, onLine.z}, {1.6f, 1.6f, 0.3f},
                                              engine::NavAreaTable::notWalkable, "CoverBarrier",
                                              {0.55f, 0.4f, 0.25f, 1.0f});
    barrier->transform().setRotation(engine::Quaternion::lookRotation(targetAt - east));

    Ref<SceneObject> services = SceneObject::create("Services");
    buildServices(*services, bullets);
    Ref<Health> health;
    Transform& aim = buildTarget(targetAt, health);

    auto& report = services->add<CoverEnemyFireReport>();
    report.target = health;
    report.barrier = barrier->add<BreakableBarrier>();
    // Each walks straight south to its own first point, the points spread along the row.
    for (int i = 0; i < enemies; ++i) {
        TargetSpot& first = *spots[static_cast<size_t>(i * points / enemies)];
        const Vector3 from = first.transform().position() + Vector3{0.0f, 0.0f, 5.0f};
        Ref<SceneObject> e = enemy(i, from, manager, first, aim, large);
        if (!e) continue;
        report.enemies.push_back({e, e->find<AIBrain>(), e->find<PlayerMovementController>()});
    }
    report.robot = buildRobot({2.0f - halfSize, 0.0f, targetAt.z + 4.0f}, aim);
    greybox::viewCamera({0.0f, 2.5f * halfSize * 0.5f, -halfSize - 4.0f}, {0.0f, 0.0f, 2.0f});
}

}  // namespace

ENGINE_SCENE(CoverEnemyFireTest, Fixture, "three cover enemies and a robot gun firing at a target on a range") {
    buildFireRange(3, 48);
}

ENGINE_SCENE(CoverEnemyFireTest20, Fixture, "twenty cover enemies and a robot gun firing at a target") {
    buildFireRange(20, 128);
}
