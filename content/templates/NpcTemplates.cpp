// The test characters of the first-person modes, authored inactive so that a scene sets their
// side and behaviour before it activates them: "TestSoldier" (hitscan rifle with its muzzle
// flash, light, particles and two fire sounds; a ragdoll with its loose gun, health bar, dissolve,
// voices and drops), "TestRifleman" (pooled bullets from its muzzle), "TestSniper" (fires without
// facing), "TestFleer" (runs off along its path after every burst), "TestZombie" (melee hunter
// started by its launcher), "TestCompanion" (the player's side, answers the use action), and the
// deaths' variants "TestSingleBody" (one body, a body copy at death), "TestAnimDeath" (a ragdoll
// that dies by its animation), "TestNoDissolve" (a ragdoll without dissolve) and "TestBossZombie".
// Each has a navigation agent, the "NpcBasic" animator on a small humanoid skeleton with an aim
// solver, 100 hit points, a weapon brain and body-part colliders on
// layer 13.
#include "content/scenes/greybox.h"
#include "content/templates/NpcDeathParts.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/tags.h"
#include "engine/core/templates.h"
#include "engine/core/transform.h"
#include "engine/kits/ik/aim_ik.h"
#include "engine/nav/nav_agent.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/physics/physics.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/LocationDamage.h"
#include "modes/zombie/ZombieSpawnLauncherBehavior.h"
#include "services/util/DelayedEnableEvents.h"
#include "services/util/PoolItem.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// Character colliders carry the surface tag "Flesh".
const bool fleshTagDefined = (engine::Tags::define("Flesh"), true);

constexpr int wallLayer = 9;
constexpr int bodyPartLayer = 13;

Ref<SceneObject> npcBone(const char* name, SceneObject& parent, Vector3 local) {
    Ref<SceneObject> b = SceneObject::create(name, parent);
    b->transform().setLocalPosition(local);
    return b;
}

void bodyPart(SceneObject& part, AIMotorController& motor, HitBodyType kind, Vector3 size, float multiplier) {
    part.setLayer(bodyPartLayer);
    part.setTag("Flesh");
    part.add<engine::BoxCollider>().setSize(size);
    auto& hit = part.add<LocationDamage>();
    hit.AIComponent = motor;
    hit.bodyHitType = kind;
    hit.damageMultiplier = multiplier;
}

AIMotorController& character(SceneObject& root, engine::Color colour) {
    root.setActive(false);
    auto& agent = root.add<engine::NavAgent>();
    agent.radius = 0.35f;
    agent.height = 1.8f;
    auto& animator = root.add<engine::Animator>();
    animator.setController("NpcBasic");
    auto& health = root.add<AIDamageComponent>();
    health.hitPoints = 100;
    health.hitLayerIndex = 6;
    root.add<AIAttackBrainController>();
    auto& motor = root.add<AIMotorController>();
    motor.sightDetectionLayer = engine::LayerMask::of(wallLayer);
    motor.searchMask = engine::LayerMask::of(wallLayer);

    const npc_death_content::Skeleton bones = npc_death_content::addSkeleton(root);
    bodyPart(*bones.hips, motor, HitBodyType::Body, {0.4f, 0.3f, 0.25f}, 1.0f);
    bodyPart(*bones.chest, motor, HitBodyType::Body, {0.45f, 0.45f, 0.28f}, 1.0f);
    bodyPart(*bones.head, motor, HitBodyType::Head, {0.22f, 0.25f, 0.22f}, 2.0f);
    for (const auto& [name, x] : {std::pair{"LeftUpperLeg", -0.12f}, std::pair{"RightUpperLeg", 0.12f}}) {
        Ref<SceneObject> leg = npcBone(name, *bones.hips, {x, -0.45f, 0});
        bodyPart(*leg, motor, HitBodyType::Body, {0.16f, 0.9f, 0.16f}, 0.75f);
    }
    animator.setBoneMap("DemoHumanoid");
    // The upper body aims at the target through the spine and chest.
    auto& aim = root.add<engine::AimSolver>();
    aim.bones = {{bones.spine->transform(), 0.5f}, {bones.chest->transform(), 1.0f}};
    aim.aimTransform = bones.upper->transform();
    greybox::look(root, "Capsule", {0.6f, 0.9f, 0.5f}, "NpcBody", colour, {0, 0.9f, 0});
    return motor;
}

// The rifle's muzzle at the right hand: the launch point of bullets, a flash mesh, a light and a
// puff of particles, all at rest until a shot.
void gun(SceneObject& root, AIAttackBrainController& brain) {
    Ref<SceneObject> muzzle = npcBone("Muzzle", root, {0.2f, 1.35f, 0.55f});
    brain.bulletDirection = muzzle->transform();
    Ref<SceneObject> flash = greybox::look(*muzzle, "Sphere", {0.12f, 0.12f, 0.2f}, "NpcMuzzleFlash", {1, 0.8f, 0.3f, 1});
    if (auto* mesh = flash->find<engine::Renderer>()) brain.muzzleFlash = *mesh;
    auto& light = muzzle->add<engine::Light>();
    light.color = {1, 0.75f, 0.4f, 1};
    light.intensity = 0.0f;
    light.range = 4.0f;
    brain.fireLight = light;
    auto& puff = muzzle->add<engine::ParticleSystem>();
    engine::ParticleSettings& settings = puff.settings();
    settings.loop = false;
    settings.playOnEnable = false;
    settings.duration = 0.1f;
    settings.startLifetime = engine::constant(0.1f);
    settings.startSpeed = engine::constant(1.5f);
    settings.startSize = engine::constant(0.05f);
    settings.rateOverTime = 0.0f;
    settings.maxParticles = 4;
    settings.bursts.push_back({0.0f, 4});
    brain.customMuzzleFlash = puff;
    brain.randomFireSounds = {engine::AudioClip::find("EnemyShot"), engine::AudioClip::find("CoverRifleShot")};
    brain.fireVolume = 0.6f;
}

// The ragdoll and the death kit (with `dissolve`, the body's dissolve).
void ragdollDeath(SceneObject& root, bool dissolve) {
    npc_death_content::addRagdoll(root);
    npc_death_content::addDeathKit(root, dissolve);
}

// A character of the enemy side whose shots are hitscan.
AIAttackBrainController& hitscanEnemy(SceneObject& root, engine::Color colour) {
    AIMotorController& motor = character(root, colour);
    motor.factionNum = 2;
    AIAttackBrainController& brain = *root.find<AIAttackBrainController>();
    brain.useRaycast = true;
    return brain;
}

// A soldier with a rifle: hitscan bursts of 2 to 3 shots of 10.
AIAttackBrainController& soldier(SceneObject& root, engine::Color colour) {
    AIAttackBrainController& brain = hitscanEnemy(root, colour);
    brain.damage = 10.0f;
    brain.burstShots = 2;
    brain.randomShots = 2;
    gun(root, brain);
    return brain;
}


// A zombie: a melee hunter of the enemy side with three swings of `damage`, started by its
// launcher (or its scene) rather than at start.
AIMotorController& zombieHunter(SceneObject& root, engine::Color colour, float damage) {
    AIMotorController& motor = character(root, colour);
    AIAttackBrainController& brain = *root.find<AIAttackBrainController>();
    brain.isMeleeAttack = true;
    brain.damage = damage;
    motor.attackVariants = 3;
    motor.factionNum = 2;
    motor.huntPlayer = true;
    motor.activateOnStart = false;
    motor.shootRange = 1.8f;
    return motor;
}

// The survival's zombies: the melee hunter its launcher releases ("Model", its first child, is
// the body's look, which the roof climb switches off and on), and the boss.
void survivalZombie(SceneObject& root, engine::Color colour, int hitPoints, float damage, float runSpeed, bool boss) {
    AIMotorController& motor = zombieHunter(root, colour, damage);
    root.find<engine::Animator>()->setController("Zombie");
    motor.runSpeed = runSpeed;
    AIDamageComponent& health = *root.find<AIDamageComponent>();
    health.hitPoints = hitPoints;
    health.isZombie = !boss;
    health.isBoss = boss;
    ragdollDeath(root, true);
    Ref<SceneObject> model = SceneObject::create("Model", root);
    model->transform().setAsFirstSibling();
    if (engine::Transform* look = root.transform().find("Look")) look->setParent(&model->transform(), false);
    root.add<PoolItem>();
    root.add<spawnListener>();
}

}  // namespace

ENGINE_TEMPLATE(TestSoldier) {
    soldier(root, {0.35f, 0.42f, 0.3f, 1});
    ragdollDeath(root, true);
    root.find<AIDamageComponent>()->ammoDropChance = 1.0f;  // always leaves its ammunition
}

ENGINE_TEMPLATE(TestRifleman) {
    AIAttackBrainController& brain = soldier(root, {0.3f, 0.36f, 0.42f, 1});
    brain.useRaycast = false;
    brain.bulletForce = 120.0f;
}

ENGINE_TEMPLATE(TestSniper) {
    AIAttackBrainController& brain = soldier(root, {0.4f, 0.38f, 0.3f, 1});
    AIMotorController& motor = *root.find<AIMotorController>();
    motor.isSniperEnemy = true;
    motor.shootRange = 40.0f;
    motor.attackRange = 45.0f;
    brain.burstShots = 0;
    brain.randomShots = 0;
}

ENGINE_TEMPLATE(TestFleer) {
    soldier(root, {0.45f, 0.35f, 0.35f, 1});
    root.find<AIMotorController>()->fleeChance = 1.0f;  // the scene gives it its path
}

ENGINE_TEMPLATE(TestZombie) {
    zombieHunter(root, {0.45f, 0.55f, 0.35f, 1}, 12.0f);
    root.find<AIDamageComponent>()->isZombie = true;
}

ENGINE_TEMPLATE(TestCompanion) {
    AIMotorController& motor = character(root, {0.25f, 0.35f, 0.6f, 1});
    motor.factionNum = 1;
    motor.followOnUse = true;
    motor.stayFx1 = engine::AudioClip::find("CompanionStay1");
    motor.stayFx2 = engine::AudioClip::find("CompanionStay2");
    motor.followFx1 = engine::AudioClip::find("CompanionFollow1");
    motor.followFx2 = engine::AudioClip::find("CompanionFollow2");
    motor.moveToFx1 = engine::AudioClip::find("CompanionMoveTo1");
    motor.moveToFx2 = engine::AudioClip::find("CompanionMoveTo2");
    motor.jokeFx = engine::AudioClip::find("CompanionJoke");
    motor.fleeChance = 0.0f;
    AIAttackBrainController& brain = *root.find<AIAttackBrainController>();
    brain.useRaycast = true;
    gun(root, brain);
}

// One rigid body: dies without a ragdoll and leaves a posed body copy.
ENGINE_TEMPLATE(TestSingleBody) {
    hitscanEnemy(root, {0.4f, 0.35f, 0.3f, 1});
    if (engine::Transform* hips = root.transform().find("Hips")) hips->object().add<engine::RigidBody>().setKinematic(true);
    root.find<AIDamageComponent>()->deadReplacement = engine::Templates::get("TestSoldierDead");
}

ENGINE_TEMPLATE(TestAnimDeath) {
    hitscanEnemy(root, {0.3f, 0.3f, 0.45f, 1});
    ragdollDeath(root, true);
    root.find<AIDamageComponent>()->deathByAnimation = true;
}

ENGINE_TEMPLATE(TestNoDissolve) {
    hitscanEnemy(root, {0.45f, 0.3f, 0.3f, 1});
    ragdollDeath(root, false);
}

// A boss leaves the zombie flag off, so that its kill counts as a boss kill.
ENGINE_TEMPLATE(TestBossZombie) {
    zombieHunter(root, {0.55f, 0.35f, 0.35f, 1}, 30.0f);
    AIDamageComponent& health = *root.find<AIDamageComponent>();
    health.isBoss = true;
    health.hitPoints = 300;
    ragdollDeath(root, true);
}

ENGINE_TEMPLATE(Zombie) { survivalZombie(root, {0.4f, 0.5f, 0.3f, 1}, 100, 12.0f, 4.0f, false); }
ENGINE_TEMPLATE(ZombieBoss) { survivalZombie(root, {0.55f, 0.25f, 0.25f, 1}, 600, 30.0f, 3.0f, true); }

// The rise's dust: pooled, off again 1 s after each enable.
ENGINE_TEMPLATE(ZombieSpawnFx) {
    root.setActive(false);
    root.add<engine::ParticleSystem>();  // the launcher plays it
    auto& off = root.add<DelayedEnableEvents>();
    off.onEnableWait = 1.0f;
    off.onEnableEvents.bind(root, "setActive", engine::Value(false));
    root.add<PoolItem>();
}
