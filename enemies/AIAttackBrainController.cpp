/*
 * Runs an enemy's attack: it aims, times its shots in bursts and deals the damage. Activation
 * gathers the links, borrows an aim target and applies the difficulty. A first call of Fire opens
 * a burst, which onFrame then carries on by calling Fire each frame while the target stays valid
 * and shots are left. A shot is either an instant ray or a pooled bullet, whose hit is worked out
 * at launch and settled in BulletReached when it arrives. Melee damage takes its own way through
 * MeleeHit. The ray and the bullet share one hit buffer.
 */
#include "enemies/AIAttackBrainController.h"

#include <algorithm>
#include <cmath>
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
#include "enemies/AimIkReferencesController.h"
#include "enemies/DifficultyScaler.h"
#include "enemies/LocationDamage.h"
#include "enemies/ProjectileFPS.h"
#include "missions/BodyPartHealth.h"
#include "missions/ImpactInteractable.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GameManagerController.h"
#include "player/ImpactObjects.h"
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
    // The two limits may be set in either order; min and max sort them before the draw.
    fireRate = engine::Random::range(std::min(maxFireRate, minFIreRate), std::max(maxFireRate, minFIreRate));
    if (!randomFireSounds.empty()) firesnd = *engine::Random::pick(randomFireSounds);
    myTransform = transform();
    AimIKComponent = find<engine::AimSolver>();
    AIComponent = find<AIMotorController>();
    // If the hub, its camera or the camera's control is absent, playerObj and FPSWalker keep what
    // they held before.
    if (GameManagerController* hub = GameManagerController::instance.get())
        if (engine::Camera* camera = hub->mainCamera.get())
            if (PlayerCameraControl* control = camera->object().find<PlayerCameraControl>()) {
                playerObj = control->playerObj;
                FPSWalker = playerObj ? playerObj->find<FPSRigidBodyWalker>() : nullptr;
            }
    // Two intervals back lets the first shot go at once even at time 0: with a fireRate of 0.1 the
    // next shot is due at -0.2 + 0.1 = -0.1, which has already passed.
    shootStartTime = -2.0f * fireRate;
    // The target of the previous life goes back first, so reuse never piles aim targets up.
    GiveBackAimTarget();
    if (AimIkReferencesController* pool = AimIkReferencesController::instance.get()) {
        AIMIK = pool->GetIKReference();
        if (AIMIK) {
            AIMIK->setName("IK-Target-Reference");
            // The loan number is noted so that GiveBackAimTarget can later tell whether the target
            // is still on loan to this brain.
            if (const AimIkRef* ref = AIMIK->find<AimIkRef>()) aimLoan = ref->lends;
        }
    }
    if (AIMotorController* motor = AIComponent.get())
        if (engine::Animator* animator = motor->AnimatorComponent.get()) animator->set("AttackAnimSpeed", shootAnimSpeed);
    if (DifficultyScaler* difficulty = DifficultyScaler::Instance.get()) {
        const DifficultyTier tier = difficulty->GetCurrentTier();
        // The results are stored back into the fields: a damage of 10 under a multiplier of 1.5 is
        // 15 after one activation and 22.5 after the next.
        damage *= tier.damageMultiplier;
        inaccuracy *= tier.errorMultiplier;
        maxFireRate *= tier.fireRateMultiplier;
        minFIreRate *= tier.fireRateMultiplier;
        burstShots += tier.burstBonus;
    }
}

// A pooled target is freed only while its loan number still matches: noted as 3 but now at 4, it
// has been lent out again, and freeing it would take it from its new holder. This runs on
// activation and on destruction, so a brain that is merely switched off keeps its target.
void AIAttackBrainController::GiveBackAimTarget() {
    engine::SceneObject* held = AIMIK.get();
    // The field is cleared first, so a second call finds nothing to give back.
    AIMIK = nullptr;
    if (!held) return;
    if (AimIkRef* ref = held->find<AimIkRef>()) {
        if (ref->lends == aimLoan) ref->IsAvailable = true;
    } else {
        engine::destroy(*held);  // made for this brain when the pool was empty
    }
}

void AIAttackBrainController::onDestroy() { GiveBackAimTarget(); }

// Ends the burst and lets the next Fire shoot without waiting out the interval. shotsFired is left
// as it is; the closing branch of onFrame sets it to 0 in the next frame.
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
    // The player counts as valid by transform alone, whether the target is the player itself or
    // the walker's lean object. Any other target needs an enabled motor of its own, so a burst at
    // another AI stops once that motor is switched off.
    if (t == motor->playerTransform.get()) return true;
    const FPSRigidBodyWalker* walker = FPSWalker.get();
    if (walker && walker->leanObj && t == &walker->leanObj->transform()) return true;
    return motor->TargetAIComponent && motor->TargetAIComponent->enabled();
}

void AIAttackBrainController::onFrame() {
    const float now = engine::time();
    // The flash fades by 50 a second, so an intensity of 5 is gone after 0.1 s; the clamp stops it
    // at 0.
    if (engine::Light* light = fireLight.get())
        light->intensity = std::clamp(light->intensity - 50.0f * engine::frameTime(), 0.0f, 100.0f);

    AIMotorController* motor = AIComponent.get();
    if (motor && (!useRaycast || useIk)) {
        if (engine::AimSolver* solver = AimIKComponent.get()) {
            // A brain without a damage component counts as having 100 hit points, so the solver is
            // not switched off for want of one.
            const int ownHitPoints = motor->CharacterDamageComponent ? motor->CharacterDamageComponent->hitPoints : 100;
            // The distance used here is the one last measured, since this frame's value is only
            // taken further down.
            solver->setEnabled(distance >= minTargetDistanceForIK && ownHitPoints > 1);
            if (const engine::Transform* t = motor->target.get()) {
                // Half of this height is added below, so the aim lies 0.25 above the player
                // object's position.
                if (playerObj && t == &playerObj->transform()) IKAimHeight = 0.5f;
                engine::Vector3 aim;
                // Another AI is aimed at by its spine bone, or 1.5 above its root if it has none.
                // The player is the choice only when the target has no AI motor.
                if (const AIMotorController* npc = motor->TargetAIComponent.get())
                    aim = npc->SpineboneTransform ? npc->SpineboneTransform->position()
                                                  : npc->transform().position() + engine::Vector3{0, 1.5f, 0};
                else if (playerObj)
                    aim = playerObj->transform().position() + engine::Vector3{0, IKAimHeight * 0.5f, 0};
                // The marker is moved along with the solver's target because SpawnBullet turns the
                // muzzle towards the marker.
                if (AIMIK) AIMIK->transform().setPosition(aim);
                solver->target = aim;
                solver->hasTarget = true;
                distance = engine::Vector3::distance(transform().position(), t->position());
            }
            enableIK = motor->targetVisible && distance >= minTargetDistanceForIK;
            // The weight falls five times as fast as it rises. With a smoothIKShiftSpeed of 0.05
            // it takes 20 frames from 0 to 1 and 4 frames back.
            IKSolverValue = std::clamp(IKSolverValue + (enableIK ? smoothIKShiftSpeed : -5.0f * smoothIKShiftSpeed), 0.0f, 1.0f);
            solver->weight = IKSolverValue;
            // Clearing the flag here lets a Fire later in this same frame shoot at once.
            if (now > shootStartTime + fireRate) shooting = false;
        } else {
            engine::logError("AimIK not available");
        }
    }

    // The burst: one call of Fire a frame while it lasts.
    if (!doneShooting && shotsFired < burstShots + randShotsAmt && TargetStillValid()) {
        // Fire keeps the interval itself, so most calls during a burst may pass without a shot.
        // With burstShots at 3 and randShotsAmt at 2, the burst lasts until 5 shots are counted.
        Fire();
        // The extra shots are drawn once a burst; the flag keeps later frames from drawing again
        // and shifting the end of the burst.
        if (!randBurstState) {
            randShotsAmt = randomShots > 0 ? engine::Random::range(0, randomShots) : 0;
            randBurstState = true;
        }
    } else if (!doneShooting || shotsFired != 0 || randBurstState) {
        // Reached when the shots are used up or the target is no longer valid, and also to clear
        // what ResetMe left. Once all three values are at rest, the branch is not entered again
        // until a new burst.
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
    // While the interval runs, the call does nothing. The call that finds it over only clears the
    // flag, and the shot then comes with the next call.
    if (shooting) {
        if (shootStartTime + fireRate < now) shooting = false;
        return;
    }
    const AIMotorController* motor = AIComponent.get();
    // A melee brain or a blocked view sends out no shot but still goes through the timing below.
    if (!isMeleeAttack && !(motor && motor->sightBlocked)) OneShot();
    // The interval starts even if nothing was fired, so a blocked brain tries again once an
    // interval and not in every frame.
    shootStartTime = now;
    shooting = true;
    // This opens the burst, or keeps it open, for onFrame to carry on.
    doneShooting = false;
}

// Sound, shake and muzzle flash come before the bullet is looked for, so they play even if none
// can be launched.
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
    if (!useRaycast) {
        // A shot that found no bullet to launch counts nothing.
        if (motor->targetVisible && !motor->sightBlocked && SpawnBullet()) {
            ++shotsFired;
            setEnabled(true);
        }
        return;
    }
    HitScan();
}

// The source is this brain's own object for ray and melee hits, and the muzzle's object for a
// bullet.
void AIAttackBrainController::ShowDamageIndicator(engine::SceneObject& source) {
    engine::raisePlayerDamage(damage, &source);
    if (auto* indicators = engine::findFirstOfType<engine::DamageIndicatorManager>()) indicators->showFor(source);
}

void AIAttackBrainController::HurtPlayer(FPSPlayer& player, bool indicatorFirst) {
    const AIMotorController* motor = AIComponent.get();
    // A companion never hurts the player, on any road.
    if (!motor || motor->factionNum == 1) return;
    // A ray hit shows the indicator before the damage is applied, direct damage shows it after.
    if (indicatorFirst) ShowDamageIndicator(object());
    player.ApplyDamage(damage, transform(), false);
    if (!indicatorFirst) ShowDamageIndicator(object());
}

// Returns the first hit that is not part of this brain's own body: from own arm, own gun, wall it
// picks the wall. The pointer leads into the shared hits buffer, so it holds only until the next
// cast and callers must copy what they want to keep. AIComponent must be set; both callers' paths
// check it first.
const engine::Hit* AIAttackBrainController::CastPastSelf(engine::Vector3 origin, engine::Vector3 direction, float length) {
    engine::QueryOptions options;
    options.mask = AIComponent->searchMask;
    options.triggers = engine::TriggerOption::Ignore;
    // At most hitCapacity hits come back, with trigger volumes left out.
    hitCount = engine::Physics::castRayAll(origin, direction, hits.data(), hitCapacity, length, options);
    const engine::Transform& self = transform();
    for (int i = 0; i < hitCount; ++i) {
        const engine::Transform* t = hits[static_cast<size_t>(i)].transform.get();
        if (t && t != &self && !t->isChildOf(self)) return &hits[static_cast<size_t>(i)];
    }
    return nullptr;
}

void AIAttackBrainController::HitScan() {
    AIMotorController& motor = *AIComponent;
    engine::Transform& self = transform();
    engine::Vector3 aim = motor.lastVisibleTargetPosition;
    // Within 2.5 of the last seen position the aim is exact. Farther off each axis is shifted on
    // its own, so an inaccuracy of 0.5 moves each coordinate by up to 0.5 either way.
    if (engine::Vector3::distance(self.position(), aim) > 2.5f) {
        const float x = engine::Random::range(-inaccuracy, inaccuracy);
        const float y = engine::Random::range(-inaccuracy, inaccuracy);
        const float z = engine::Random::range(-inaccuracy, inaccuracy);
        aim += engine::Vector3{x, y, z};
        // Only a standing player's aim is raised to eye height; a missing walker counts as
        // standing.
        const FPSRigidBodyWalker* walker = FPSWalker.get();
        if (!motor.TargetAIComponent && playerObj && !(walker && (walker->crouched || walker->prone)))
            aim += playerObj->transform().up() * motor.targetEyeHeight;
    }
    targetPos = aim;
    rayOrigin = self.position() + engine::Vector3::up() * motor.eyeHeight;
    const engine::Vector3 toAim = targetPos - rayOrigin;
    const float length = toAim.magnitude();
    // An aim point on top of the eye gives a zero direction instead of a division by almost
    // nothing. The dot product further down is then 0, so no direct damage follows.
    targetDir = length < 1e-5f ? engine::Vector3::zero() : toAim / length;
    hitObject = false;

    // The ray ends at the aim point, so no hit means that the way there is clear, not that the
    // shot went wide.
    const engine::Hit* hit = CastPastSelf(rayOrigin, targetDir, length);

    if (hit) {
        hitObject = true;
        if (motor.drawDebugGizmos && hit->object) engine::logError("Ray is Hitting with " + hit->object->name());
        // No push while physics is paused: the step would divide by zero.
        const float step = engine::fixedStep();
        // At a step of 0.02 s the divisor is 100 * 0.02 = 2, so a force of 20 pushes with 10.
        if (engine::RigidBody* body = hit->rigidbody.get(); body && step > 0.0f)
            body->pushAt(force * targetDir / (100.0f * step), hit->point);
        // A hit counts only while the target is within 1.35 times the shooting range: with a
        // shootRange of 20 that is 27. Beyond it the shot goes on to the direct damage below.
        if (motor.target && engine::Vector3::distance(self.position(), motor.target->position()) <= 1.35f * motor.shootRange) {
            engine::SceneObject* other = hit->collider ? &hit->collider->object() : nullptr;
            if (other) {
                if (const ImpactInteractable* surface = other->find<ImpactInteractable>())
                    if (ImpactsPoolManager* pools = ImpactsPoolManager::instance.get())
                        pools->SpawnPooledObj(static_cast<int>(surface->impactObject), hit->point,
                                              engine::Quaternion::lookRotation(hit->normal));
                // Parts of an AI on the same side take no damage from the ray.
                if (LocationDamage* part = other->find<LocationDamage>())
                    if (part->AIComponent && part->AIComponent->factionNum != motor.factionNum)
                        part->ApplyDamage(damage, engine::Vector3::zero(), self.position(), self, false, false, false, 0);
                // The struck collider may sit below the player object, so the search climbs
                // through its parents.
                if (FPSPlayer* player = other->findInParents<FPSPlayer>()) {
                    fpsPlayer = player;
                    HurtPlayer(*player, true);
                }
            }
            // The shot ends here even if what it struck takes no damage, so a wall in the way
            // absorbs it.
            return;
        }
    }
    // Direct damage: in front, within reach.
    if (!motor.target || engine::Vector3::dot(self.forward(), targetDir) <= 0.0f || distance > range) return;
    engine::SceneObject& targetObject = motor.target->object();
    if (AIDamageComponent* health = targetObject.find<AIDamageComponent>())
        health->ApplyDamage(damage, engine::Vector3::zero(), self.position(), self, false, false, nullptr, 0.0f,
                            HitBodyType::Body, false, 0);
    // On this road the player is hurt only if the ray met nothing before the aim point.
    if (!hit)
        if (FPSPlayer* player = targetObject.findInParents<FPSPlayer>()) HurtPlayer(*player, false);
}

// ---------------------------------------------------------------- bullets

bool AIAttackBrainController::SpawnBullet() {
    ImpactsPoolManager* pools = ImpactsPoolManager::instance.get();
    engine::Transform* muzzle = bulletDirection.get();
    AIMotorController* motor = AIComponent.get();
    // False tells OneShot not to count the shot, so an empty pool does not use up the burst.
    if (!pools || !muzzle || !motor) return false;
    const engine::Ref<engine::SceneObject> taken = pools->GetPrefab(static_cast<int>(ImpactObjects::EnemyBullet));
    ProjectileFPS* bullet = taken ? taken->find<ProjectileFPS>() : nullptr;
    if (!bullet) return false;
    bullet->Speed = bulletForce;
    // The muzzle has to be turned before its forward is read for the spread. Without a marker the
    // bullet leaves in the direction the muzzle already has.
    if (AIMIK) muzzle->lookAt(AIMIK->transform().position());
    // The ring hands out bullets still in flight: such a one starts its new shot afresh.
    if (taken->activeSelf()) bullet->RePoolMe();
    taken->setActive(true);
    const engine::Vector3 direction = SpreadDirection(muzzle->forward());
    taken->transform().setPositionAndRotation(muzzle->position(), engine::Quaternion::lookRotation(direction));

    // The cast starts from the bullet's new position and heading, so it must follow the placement
    // above. It finds at launch what the bullet will strike.
    const engine::Hit* hit = CastPastSelf(taken->transform().position(), taken->transform().forward(), 1000.0f);
    ProjectileFPS::Reach& reach = bullet->onBulletReachEvent;
    if (!hit || !hit->collider) {
        // A pooled bullet may still carry its last shot's target and links, so both are cleared.
        // The bullet flies all the same and counts as a shot.
        bullet->Target = nullptr;
        reach = {};
        return true;
    }
    hitObject = true;
    engine::SceneObject& struck = hit->collider->object();
    bullet->Target = struck;
    bullet->Distance = hit->distance;
    // The links are looked up now and kept with the bullet, because the hit buffer will be
    // overwritten by later casts before it arrives.
    reach.shooter = *this;
    reach.collider = hit->collider;
    reach.bodyPart = struck.find<LocationDamage>();
    reach.hitBox = BodyPartHealth::Get(struck);
    reach.player = struck.findInParents<FPSPlayer>();
    reach.surface = struck.find<ImpactInteractable>();
    reach.point = hit->point;
    reach.normal = hit->normal;
    return true;
}

engine::Vector3 AIAttackBrainController::SpreadDirection(engine::Vector3 forward) const {
    // This is the largest angle for each of the two turns. With Error 2, _errorMultiplier 1.5 and
    // _additionalError 1 it is (3 + 1) * 0.5 = 2, so each angle is drawn between -2 and 2.
    const float m = (Error * _errorMultiplier + _additionalError) * 0.5f;
    float a = engine::Random::range(-m, m);
    float b = engine::Random::range(-m, m);
    if (m > 0.1f && a * a + b * b >= m * m) {
        const float scale = m * std::sqrt(a * a + b * b);
        const float r1 = engine::Random::range(-1.0f, 1.0f);
        const float r2 = engine::Random::range(-1.0f, 1.0f);
        a = a / scale * r1;
        b = b / scale * r2;
    }
    // Straight up or down, world up would turn nothing: the world forward axis serves instead.
    const engine::Vector3 axis = forward.y > 0.99f || forward.y < -0.99f ? engine::Vector3::forward() : engine::Vector3::up();
    const engine::Vector3 side = engine::Vector3::cross(axis, forward);
    // The turn by b about the axis comes first, then the one by a about the side. With both at 0
    // the direction comes back unchanged.
    return engine::Quaternion::angleAxis(a, side) * (engine::Quaternion::angleAxis(b, axis) * forward);
}

void AIAttackBrainController::BulletReached(ProjectileFPS& bullet) {
    const ProjectileFPS::Reach& reach = bullet.onBulletReachEvent;
    AIAttackBrainController* shooter = reach.shooter.get();
    // A shooter destroyed or switched off during the flight, or a target that is gone, leaves the
    // bullet without effect.
    if (!shooter || !shooter->object().activeInHierarchy() || !bullet.Target) return;
    // The target may have moved since launch, so the bullet must end near its position: 2 away is
    // a miss for the player but still a hit for anything else.
    const float within = reach.player ? 1.5f : 3.0f;
    if (engine::Vector3::distance(bullet.transform().position(), bullet.Target->transform().position()) > within) return;

    if (ImpactsPoolManager* pools = ImpactsPoolManager::instance.get()) {
        const ImpactObjects kind = reach.surface ? reach.surface->impactObject : ImpactObjects::Dirt;
        pools->SpawnPooledObj(static_cast<int>(kind), reach.point, engine::Quaternion::lookRotation(reach.normal));
    }
    const AIMotorController* motor = shooter->AIComponent.get();
    // Without a motor the side is 0, which is not the companions' 1, so the player can still be
    // hurt.
    const int side = motor ? motor->factionNum : 0;
    engine::Transform& from = shooter->transform();
    const float damage = shooter->damage;  // as it is on arrival
    if (LocationDamage* part = reach.bodyPart.get())
        if (part->AIComponent && part->AIComponent->factionNum != side)
            part->ApplyDamage(damage, engine::Vector3::zero(), from.position(), from, false, false, false, 0);
    if (BodyPartHealth* box = reach.hitBox.get()) box->TakeDamage(damage, nullptr, engine::Hit{});
    if (FPSPlayer* player = reach.player.get(); player && side != 1) {
        // A missing muzzle costs only the indicator; the damage is applied either way.
        if (engine::Transform* muzzle = shooter->bulletDirection.get()) shooter->ShowDamageIndicator(muzzle->object());
        player->ApplyDamage(damage, from, false);
    }
}

// ---------------------------------------------------------------- melee

void AIAttackBrainController::MeleeHit() {
    AIMotorController* motor = AIComponent.get();
    if (!isMeleeAttack || !motor || !motor->target) return;
    // A brain that has run out of hit points during its swing no longer lands the blow.
    if (motor->CharacterDamageComponent && motor->CharacterDamageComponent->hitPoints < 1) return;
    engine::Transform& self = transform();
    const engine::Transform& t = *motor->target;
    const engine::Vector3 to = t.position() - self.position();
    // With a shootRange of 2 the blow reaches 2.5, and only forwards. A target at exactly the same
    // position gives a dot product of 0 and is not hit.
    if (to.magnitude() > motor->shootRange + 0.5f || engine::Vector3::dot(self.forward(), to) <= 0.0f) return;
    const FPSRigidBodyWalker* walker = FPSWalker.get();
    // As in TargetStillValid, the lean object stands for the player too.
    const bool onPlayer = (playerObj && &t == &playerObj->transform()) ||
                          (walker && walker->leanObj && &t == &walker->leanObj->transform());
    if (onPlayer) {
        if (motor->factionNum == 1) return;
        FPSPlayer* player = FPSPlayer::instance.get();
        if (!player) return;
        ShowDamageIndicator(object());
        player->ApplyDamage(damage, self, true);
        return;
    }
    // A blow at another AI lands only across sides; on its own side it does nothing.
    if (AIMotorController* npc = motor->TargetAIComponent.get(); npc && npc->factionNum != motor->factionNum)
        if (AIDamageComponent* health = npc->find<AIDamageComponent>())
            health->ApplyDamage(damage, engine::Vector3::zero(), self.position(), self, false, false, nullptr, 0.0f,
                                HitBodyType::Body, false, 0);
}
