#include "enemies/AIAttackBrainController.h"

#include <algorithm>
#include <optional>

#include "engine/anim/animator.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/ik/aim_ik.h"
#include "engine/kits/overlays/damage_indicators.h"
#include "engine/kits/shake/camera_shake.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/DifficultyScaler.h"
#include "enemies/LocationDamage.h"
#include "missions/ImpactInteractable.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GameManagerController.h"
#include "player/ImpactsPoolManager.h"
#include "player/PlayerCameraControl.h"
#include "player/ZirObjectPool.h"

ENGINE_METHODS(AIAttackBrainController, Fire, ResetMe, CameraShakeOnFire, MeleeHit)
ENGINE_FIELDS(AIAttackBrainController, AIComponent, FPSWalker, playerObj, myTransform, muzzleFlash, fireLight,
              customMuzzleFlash, bulletDirection, AimIKComponent, AIMIK, fpsPlayer, damage, isMeleeAttack, useRaycast,
              burstShots, randomShots, inaccuracy, maxFireRate, minFIreRate, fireRate, shooting, doneShooting)

// ---------------------------------------------------------------- enable

// Every activation: a fire interval, a fire sound, the links, and the difficulty tier applied on
// top of the values the previous activation left.
void AIAttackBrainController::onEnable() {
    fireRate = engine::Random::range(std::min(maxFireRate, minFIreRate), std::max(maxFireRate, minFIreRate));
    if (!randomFireSounds.empty()) firesnd = *engine::Random::pick(randomFireSounds);
    myTransform = transform();
    AimIKComponent = find<engine::AimSolver>();
    AIComponent = find<AIMotorController>();
    if (GameManagerController* hub = GameManagerController::instance.get())
        if (engine::Camera* camera = hub->mainCamera.get())
            if (PlayerCameraControl* control = camera->object().find<PlayerCameraControl>()) {
                playerObj = control->playerObj;
                FPSWalker = playerObj ? playerObj->find<FPSRigidBodyWalker>() : nullptr;
            }
    shootStartTime = -2.0f * fireRate;
    if (AIMotorController* motor = AIComponent.get())
        if (engine::Animator* animator = motor->AnimatorComponent.get()) animator->set("AttackAnimSpeed", shootAnimSpeed);
    if (DifficultyScaler* difficulty = DifficultyScaler::Instance.get()) {
        const DifficultyTier tier = difficulty->GetCurrentTier();
        damage *= tier.damageMultiplier;
        inaccuracy *= tier.errorMultiplier;
        maxFireRate *= tier.fireRateMultiplier;
        minFIreRate *= tier.fireRateMultiplier;
        burstShots += tier.burstBonus;
    }
}

void AIAttackBrainController::ResetMe() {
    shooting = false;
    doneShooting = true;
    randBurstState = false;
}

void AIAttackBrainController::CameraShakeOnFire() {
    engine::CameraShake* shaker = engine::CameraShake::instance();
    if (!shaker) return;
    shaker->rotationInfluence = shakeRotation;
    shaker->burst(shakeIntensity, 0.0f, shakeFadeInTime, shakeOutTime);
}

// ---------------------------------------------------------------- every frame

bool AIAttackBrainController::TargetStillValid() const {
    const AIMotorController* motor = AIComponent.get();
    if (!motor || !motor->target) return false;
    const engine::Transform* t = motor->target.get();
    if (t == motor->playerTransform.get()) return true;
    const FPSRigidBodyWalker* walker = FPSWalker.get();
    if (walker && walker->leanObj && t == &walker->leanObj->transform()) return true;
    return motor->TargetAIComponent && motor->TargetAIComponent->enabled();
}

void AIAttackBrainController::onFrame() {
    const float now = engine::time();
    if (engine::Light* light = fireLight.get())
        light->intensity = std::clamp(light->intensity - 50.0f * engine::frameTime(), 0.0f, 100.0f);

    AIMotorController* motor = AIComponent.get();
    if (motor && (!useRaycast || useIk)) {
        if (engine::AimSolver* solver = AimIKComponent.get()) {
            const int ownHitPoints = motor->CharacterDamageComponent ? motor->CharacterDamageComponent->hitPoints : 100;
            solver->setEnabled(distance >= minTargetDistanceForIK && ownHitPoints > 1);
            if (const engine::Transform* t = motor->target.get()) {
                if (playerObj && t == &playerObj->transform()) IKAimHeight = 0.5f;
                engine::Vector3 aim;
                if (const AIMotorController* npc = motor->TargetAIComponent.get())
                    aim = npc->SpineboneTransform ? npc->SpineboneTransform->position()
                                                  : npc->transform().position() + engine::Vector3{0, 1.5f, 0};
                else if (playerObj)
                    aim = playerObj->transform().position() + engine::Vector3{0, IKAimHeight * 0.5f, 0};
                if (AIMIK) AIMIK->transform().setPosition(aim);
                solver->target = aim;
                solver->hasTarget = true;
                distance = engine::Vector3::distance(transform().position(), t->position());
            }
            enableIK = motor->targetVisible && distance >= minTargetDistanceForIK;
            IKSolverValue = std::clamp(IKSolverValue + (enableIK ? smoothIKShiftSpeed : -5.0f * smoothIKShiftSpeed), 0.0f, 1.0f);
            solver->weight = IKSolverValue;
            if (now > shootStartTime + fireRate) shooting = false;
        } else {
            engine::logError("AimIK not available");
        }
    }

    // The burst: one call of Fire a frame while it lasts.
    if (!doneShooting && shotsFired < burstShots + randShotsAmt && TargetStillValid()) {
        Fire();
        if (!randBurstState) {
            randShotsAmt = randomShots > 0 ? engine::Random::range(0, randomShots) : 0;
            randBurstState = true;
        }
    } else if (!doneShooting || shotsFired != 0 || randBurstState) {
        shotsFired = 0;
        doneShooting = true;
        randBurstState = false;
    }
}

// ---------------------------------------------------------------- firing

void AIAttackBrainController::Fire() {
    if (reloading) {
        shooting = false;
        return;
    }
    const float now = engine::time();
    if (shooting) {
        if (shootStartTime + fireRate < now) shooting = false;
        return;
    }
    const AIMotorController* motor = AIComponent.get();
    if (!isMeleeAttack && !(motor && motor->sightBlocked)) OneShot();
    shootStartTime = now;
    shooting = true;
    doneShooting = false;
}

void AIAttackBrainController::OneShot() {
    AIMotorController* motor = AIComponent.get();
    if (!motor) return;
    if (useDifferenctEveryTime && !randomFireSounds.empty()) firesnd = *engine::Random::pick(randomFireSounds);
    if (shakeCamOnHit && playerObj && motor->target.get() == &playerObj->transform()) CameraShakeOnFire();
    if (firesnd)
        PlayAudioAtPos::PlayClipAt(firesnd, transform().position(), fireVolume, spatialBlend, 1.0f, minSpatialDistance,
                                   maxspatialDistance);
    if (engine::ParticleSystem* particles = customMuzzleFlash.get()) particles->play(false);
    if (engine::Light* light = fireLight.get()) light->intensity = fireLigDefaultIntensity;
    // Pooled bullets are not built yet: a bullet weapon counts no shot.
    if (!useRaycast) return;
    HitScan();
}

void AIAttackBrainController::HurtPlayer(FPSPlayer& player, bool indicatorFirst) {
    const AIMotorController* motor = AIComponent.get();
    const bool enemy = motor && motor->factionNum != 1;
    auto indicate = [&] {
        engine::raisePlayerDamage(damage, &object());
        if (auto* indicators = engine::findFirstOfType<engine::DamageIndicatorManager>()) indicators->showFor(object());
    };
    if (indicatorFirst) {
        if (!enemy) return;
        indicate();
        player.ApplyDamage(damage, transform(), false);
        return;
    }
    // A companion never hurts the player, on this road either.
    if (!enemy) return;
    player.ApplyDamage(damage, transform(), false);
    indicate();
}

void AIAttackBrainController::HitScan() {
    AIMotorController& motor = *AIComponent;
    engine::Transform& self = transform();
    engine::Vector3 aim = motor.lastVisibleTargetPosition;
    if (engine::Vector3::distance(self.position(), aim) > 2.5f) {
        const float x = engine::Random::range(-inaccuracy, inaccuracy);
        const float y = engine::Random::range(-inaccuracy, inaccuracy);
        const float z = engine::Random::range(-inaccuracy, inaccuracy);
        aim += engine::Vector3{x, y, z};
        const FPSRigidBodyWalker* walker = FPSWalker.get();
        if (!motor.TargetAIComponent && playerObj && !(walker && (walker->crouched || walker->prone)))
            aim += playerObj->transform().up() * motor.targetEyeHeight;
    }
    targetPos = aim;
    rayOrigin = self.position() + engine::Vector3::up() * motor.eyeHeight;
    const engine::Vector3 toAim = targetPos - rayOrigin;
    const float length = toAim.magnitude();
    targetDir = length < 1e-5f ? engine::Vector3::zero() : toAim / length;
    hitObject = false;

    engine::QueryOptions options;
    options.mask = motor.searchMask;
    options.triggers = engine::TriggerOption::Ignore;
    hitCount = engine::Physics::castRayAll(rayOrigin, targetDir, hits.data(), hitCapacity, length, options);
    const engine::Hit* hit = nullptr;
    for (int i = 0; i < hitCount && !hit; ++i) {
        const engine::Transform* t = hits[static_cast<size_t>(i)].transform.get();
        if (t && t != &self && !t->isChildOf(self)) hit = &hits[static_cast<size_t>(i)];
    }

    if (hit) {
        hitObject = true;
        if (motor.drawDebugGizmos && hit->object) engine::logError("Ray is Hitting with " + hit->object->name());
        // No push while physics is paused: the step would divide by zero.
        const float step = engine::fixedStep();
        if (engine::RigidBody* body = hit->rigidbody.get(); body && step > 0.0f)
            body->pushAt(force * targetDir / (100.0f * step), hit->point);
        if (motor.target && engine::Vector3::distance(self.position(), motor.target->position()) <= 1.35f * motor.shootRange) {
            engine::SceneObject* other = hit->collider ? &hit->collider->object() : nullptr;
            if (other) {
                if (const ImpactInteractable* surface = other->find<ImpactInteractable>())
                    if (ImpactsPoolManager* pools = ImpactsPoolManager::instance.get())
                        pools->SpawnPooledObj(static_cast<int>(surface->impactObject), hit->point,
                                              engine::Quaternion::lookRotation(hit->normal));
                if (LocationDamage* part = other->find<LocationDamage>())
                    if (part->AIComponent && part->AIComponent->factionNum != motor.factionNum)
                        part->ApplyDamage(damage, engine::Vector3::zero(), self.position(), self, false, false, false, 0);
                if (FPSPlayer* player = other->findInParents<FPSPlayer>()) {
                    fpsPlayer = player;
                    HurtPlayer(*player, true);
                }
            }
            return;
        }
    }
    // Direct damage: in front, within reach.
    if (!motor.target || engine::Vector3::dot(self.forward(), targetDir) <= 0.0f || distance > range) return;
    engine::SceneObject& targetObject = motor.target->object();
    if (AIDamageComponent* health = targetObject.find<AIDamageComponent>())
        health->ApplyDamage(damage, engine::Vector3::zero(), self.position(), self, false, false, nullptr, 0.0f,
                            HitBodyType::Body, false, 0);
    if (!hit)
        if (FPSPlayer* player = targetObject.findInParents<FPSPlayer>()) HurtPlayer(*player, false);
}

// ---------------------------------------------------------------- melee

void AIAttackBrainController::MeleeHit() {
    AIMotorController* motor = AIComponent.get();
    if (!isMeleeAttack || !motor || !motor->target) return;
    if (motor->CharacterDamageComponent && motor->CharacterDamageComponent->hitPoints < 1) return;
    engine::Transform& self = transform();
    const engine::Transform& t = *motor->target;
    const engine::Vector3 to = t.position() - self.position();
    if (to.magnitude() > motor->shootRange + 0.5f || engine::Vector3::dot(self.forward(), to) <= 0.0f) return;
    const FPSRigidBodyWalker* walker = FPSWalker.get();
    const bool onPlayer = (playerObj && &t == &playerObj->transform()) ||
                          (walker && walker->leanObj && &t == &walker->leanObj->transform());
    if (onPlayer) {
        if (motor->factionNum == 1) return;
        FPSPlayer* player = FPSPlayer::instance.get();
        if (!player) return;
        engine::raisePlayerDamage(damage, &object());
        if (auto* indicators = engine::findFirstOfType<engine::DamageIndicatorManager>()) indicators->showFor(object());
        player->ApplyDamage(damage, self, true);
        return;
    }
    if (AIMotorController* npc = motor->TargetAIComponent.get(); npc && npc->factionNum != motor->factionNum)
        if (AIDamageComponent* health = npc->find<AIDamageComponent>())
            health->ApplyDamage(damage, engine::Vector3::zero(), self.position(), self, false, false, nullptr, 0.0f,
                                HitBodyType::Body, false, 0);
}
