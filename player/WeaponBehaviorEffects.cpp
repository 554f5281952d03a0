// What a shot does besides its hit: the camera shake, the view kick and its lasting climb, the
// muzzle flash with its lights and smoke, the barrel smoke after a string of shots, tracers,
// ejected shells, and the spin of a rotary barrel.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/kits/shake/camera_shake.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerWeapons.h"
#include "player/ShellEjection.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"
#include "player/WeaponPivot.h"
#include "player/ZirObjectPool.h"

namespace {
// MuzzFlash puts the first-person light back to this on every shot above water, and muzzleFrame
// then lowers it to 0.
constexpr float firstPersonLightIntensity = 8.0f;
constexpr float thirdPersonLightDecay = 100.0f;  // per second
// This wait counts against barrelSmokeDuration, because BarrelSmoke notes its start time before it
// waits. With a duration of 1.2 s, 0.75 s is left in which smoke can show.
constexpr float barrelSmokeWait = 0.45f;
constexpr float stillFiringWindow = 0.1f;  // a shot this recent means the firing goes on
constexpr float shellMaxSpin = 1000.0f;

// The tint lives in the renderer's own property block; a material that has no tint to set shows
// no flash and no tinted smoke.
bool tintable(const engine::Renderer& renderer) {
    const auto& materials = renderer.assetMaterials();
    return !materials.empty() && materials[0] && materials[0]->hasProperty("_TintColor");
}
}  // namespace

// ---------------------------------------------------------------- readings

bool WeaponBehavior::deadZoneAiming() const { return MouseLookComponent && MouseLookComponent->dzAiming; }

// The pivot is one of the weapon's parents.
bool WeaponBehavior::deadZoneZooming() const {
    for (const engine::Transform* t = transform().parent(); t; t = t->parent())
        if (const WeaponPivot* pivot = t->object().find<WeaponPivot>()) return pivot->deadzoneZooming;
    return false;
}

// In third person the body model must aim where the camera looks before a flash, tracer or shell
// may show; a reload lets them through.
bool WeaponBehavior::waitsForBodyModel() const { return !muzzActive && thirdPerson() && !reloading(); }

// A first-person smoke start in front of the camera: aimed, straight ahead; otherwise moved by
// the offset's x and y as well.
engine::Vector3 WeaponBehavior::smokePoint(engine::Vector3 offset, bool aimedForm) const {
    const engine::Transform* camera = mainCamTransform.get();
    const engine::Vector3 from = cameraPosition();
    const engine::Vector3 forward = cameraForward();
    // The part shared by both forms: smokeForward runs along the camera, while the offset's z runs
    // along the weapon's look direction, which can differ from the camera's.
    engine::Vector3 at = from + forward * smokeForward + lookDirectionOrCamera() * offset.z;
    if (!aimedForm && camera) at = at + camera->right() * offset.x + camera->up() * offset.y;
    return at;
}

// Writes only this renderer's property block, so other renderers that share the material keep
// their colour.
void WeaponBehavior::tint(engine::Renderer& renderer, engine::Color colour) {
    renderer.propertyBlock().setColor("_TintColor", colour);
}

// ---------------------------------------------------------------- shake, kick and climb

void WeaponBehavior::CameraShakeOnFire() {
    engine::CameraShake* shake = engine::CameraShake::instance();
    if (!shake) return;
    // The influence is a setting of the shared shake and stays after the burst, so it is written
    // anew before each one.
    shake->rotationInfluence = shakeRotation;
    shake->burst(shakeIntensity, 0.0f, shakeFadeInTime, shakeOutTime);
}

// How much the climb grows over the string of shots so far; a growth setting of 0 or less would
// divide the exponent by nothing, so the climb then stays as below the threshold.
float WeaponBehavior::climbGrowth() const {
    const bool prone = FPSWalkerComponent && FPSWalkerComponent->prone;
    if (prone) return 0.5f;
    // The count past the threshold starts at 2, so growth shows from the first shot beyond it.
    // With a threshold of 4 and an increase of 1.75, shot 5 gives 2^(1.2/1.75), about 1.61, and
    // shot 10 gives 7^(1.2/1.75), about 3.80.
    if (bulletsJustFired > shotsBeforeRecoil && viewKickIncrease > 0.0f)
        return std::pow(static_cast<float>(bulletsJustFired - shotsBeforeRecoil + 1), 1.2f / viewKickIncrease);
    return 1.2f;
}

// Works out the kick from the stance, draws random angles within it, turns the camera part of the
// way towards them, and then adds the lasting climb to the mouse look. The climb reuses the same
// random angles, so a harder kick also climbs more. The flag at the top switches off all of it.
void WeaponBehavior::WeaponKick() {
    if (!useWeaponKickOnTPS) return;
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
    const bool prone = walker && walker->prone;
    // The steady stance takes the settings as they are. A melee weapon never gets it, even when
    // aimed or prone.
    if ((aimed() || prone) && !isMeleeWeapon()) {
        kickUpAmt = kickUp;
        kickSideAmt = kickSide;
        kickRollAmt = kickRoll;
    } else {
        const bool crouchMoving = walker && walker->crouched && (walker->inputX != 0.0f || walker->inputY != 0.0f);
        // Moving counts only while crouched: standing gets 1.75 whether the player walks or not.
        // With a kickUp of 2, that makes kickUpAmt 3.5, or 5.5 when crouched and moving.
        const float m = crouchMoving ? 2.75f : 1.75f;
        kickRollAmt = kickRoll * 0.5f;
        kickUpAmt = kickUp * m;
        kickSideAmt = kickSide * m;
    }
    // The side kick may go either way or be close to 0, while the upward one below is always at
    // least 1.5 times its amount. A kickUpAmt of 2 gives 3 to 4 degrees.
    const float side = engine::Random::range(-2.0f * kickSideAmt, 2.0f * kickSideAmt);
    const float up = engine::Random::range(1.5f * kickUpAmt, 2.0f * kickUpAmt);
    const bool deadZone = deadZoneAiming();
    if (!deadZone) {
        // This draw picks only the sign of the roll. The size then comes from the upper half of
        // the range, so no roll is close to 0: a kickRollAmt of 2 ends as 1.5 to 3 either way. In
        // the dead zone randZkick keeps its last value.
        const float r = engine::Random::value();
        const float roll = r > 0.5f ? engine::Random::range(0.5f * kickRollAmt, kickRollAmt)
                                    : engine::Random::range(-kickRollAmt, -0.5f * kickRollAmt);
        randZkick = 1.5f * roll;
    }
    if (engine::Transform* camera = mainCamTransform.get()) {
        const engine::Vector3 angles = camera->localEuler();
        // The target starts from the camera's present angles and keeps its roll, since the roll of
        // a kick goes through randZkick instead.
        kickRotation = engine::Quaternion::fromEuler(angles.x - up, angles.y - side, angles.z);
        // The camera goes a tenth of the way to the target in this one step. The full target stays
        // in kickRotation.
        camera->setLocalRotation(engine::Quaternion::slerp(camera->localRotation(), kickRotation, 0.1f));
    }
    SmoothMouseLook* look = MouseLookComponent.get();
    // The climb is written into the mouse look, so without one there is nowhere to put it. The
    // kick above has already been applied by then.
    if (!useViewClimb || deadZone || !look) return;
    const bool climbsUp = viewClimbUp > 0.0f;
    const bool climbsSide = viewClimbSide > 0.0f || viewClimbRight > 0.0f;
    // The first part follows the random side kick and can have either sign; viewClimbRight is a
    // constant pull added to every shot. A side of 2, a viewClimbSide of 1 and a viewClimbRight of
    // 0.75 give 0.5 + 0.75 = 1.25.
    const float sideClimb = side * 0.25f * viewClimbSide + viewClimbRight;
    if (useRecoilIncrease) {
        // At the base growth of 1.2 the upward climb is a fifth of the plain form below, because c
        // is divided by 6, and the sideways climb is 0.6 of it. They pass the plain form once c is
        // above 6 and 2.
        const float c = climbGrowth();
        if (climbsUp) look->recoilY += (c / 6.0f) * up * 0.125f * viewClimbUp;
        if (climbsSide) look->recoilX += c * 0.5f * sideClimb;
    } else {
        if (climbsUp) look->recoilY += up * 0.125f * viewClimbUp;
        if (climbsSide) look->recoilX += sideClimb;
    }
}

// ---------------------------------------------------------------- flash, lights and smoke

engine::Routine WeaponBehavior::MuzzFlash() {
    if (!muzzleFlash) co_return;
    while (waitsForBodyModel()) co_await engine::nextFrame();
    // Read after the wait, as the view may have changed in the meantime; the rest of the routine
    // keeps to this one reading.
    const bool tp = thirdPerson();
    const bool underWater = FPSWalkerComponent && FPSWalkerComponent->holdingBreath;
    if (!underWater) {
        if (engine::Light* light = muzzleLightComponent.get(); light && !tp) {
            light->setEnabled(true);
            light->intensity = firstPersonLightIntensity;
        }
        engine::ParticleSystem* smoke = muzzleSmokeParticles.get();
        if (useMuzzleSmoke && smoke) {
            muzzleSmokeColor.a = muzzleSmokeAlpha;
            engine::Renderer* smokeLook = muzzleSmokeComponent.get();
            if (smokeLook && tintable(*smokeLook)) tint(*smokeLook, muzzleSmokeColor);
            const engine::Transform* tpPoint = thirdPersonSmokePos.get();
            // In third person the body model gives the place; until it has, there is no puff.
            if (!tp || tpPoint) {
                smoke->transform().setPosition(tp ? tpPoint->position() : smokePoint(muzzleSmokeOffset, aimed()));
                // Emits the rate as one puff per shot, rounded to a whole number: 2.5 gives 2.
                smoke->emit(engine::roundToInt(smoke->settings().rateOverTime));
            }
        }
    }
    // The flag allows one barrel smoke routine at a time, so later shots of the same string don't
    // start more. BarrelSmoke clears it when it ends.
    if (useBarrelSmoke && barrelSmokeParticles && bulletsJustFired >= barrelSmokeShots && !barrelSmokeActive) {
        barrelSmokeActive = true;
        startRoutine(BarrelSmoke());
    }
    engine::Color colour = engine::Color::white();
    if (underWater)
        if (const PlayerWeapons* inventory = PlayerWeaponsComponent.get()) {
            const engine::Color water = inventory->waterMuzzleFlashColor;
            colour = {water.r, water.g, water.b, 1.0f};
        }
    // Replaces the alpha of either colour, so each flash starts slightly brighter or dimmer.
    // muzzleFrame fades from the stored value.
    colour.a = engine::Random::range(0.4f, 0.5f);
    muzzleFlashColor = colour;
    // The same choice as in muzzleFrame, made again here so that the flash goes to the view of
    // this moment.
    muzzleRendererComponent = tp ? TPmuzzleRenderer : FPmuzzleRenderer;
    engine::Renderer* flash = muzzleRendererComponent.get();
    // A flash that can't be tinted stays hidden, but the light and smoke above have already been
    // set off.
    if (!flash || !tintable(*flash)) co_return;
    tint(*flash, muzzleFlashColor);
    flash->setEnabled(true);
    if (!tp) {
        // A new random roll for each shot. In first person only z is replaced, so the flash keeps
        // pointing where it did; in third person the turn is added to the present one.
        engine::Transform& t = *muzzleFlash;
        const engine::Vector3 angles = t.localEuler();
        t.setLocalEuler({angles.x, angles.y, engine::Random::range(0.0f, 360.0f)});
    } else {
        flash->transform().rotate(engine::Vector3::forward(), engine::Random::range(0.0f, 360.0f));
    }
}

// Every frame of the weapon: the flash in use follows the view, a shown flash fades out, the
// first-person light goes out in third person and fades after each shot.
void WeaponBehavior::muzzleFrame() {
    const bool tp = thirdPerson();
    // Done before the return for unarmed or dead, so the renderer in use and the hidden
    // first-person flash follow the view even then.
    muzzleRendererComponent = tp ? TPmuzzleRenderer : FPmuzzleRenderer;
    if (tp)
        if (engine::Renderer* first = FPmuzzleRenderer.get()) first->setEnabled(false);
    if (unarmed || (FPSPlayerComponent && FPSPlayerComponent->IsDead())) return;
    const float dt = engine::frameTime();
    if (engine::Renderer* flash = muzzleRendererComponent.get(); flash && flash->enabled()) {
        // Held at 0, so the test below hides the flash in the same frame. With a reduction of 5, a
        // flash at 0.45 is gone after 0.09 s.
        muzzleFlashColor.a = std::max(muzzleFlashColor.a - muzzleFlashReduction * dt, 0.0f);
        if (tintable(*flash)) tint(*flash, muzzleFlashColor);
        if (muzzleFlashColor.a <= 0.0f) flash->setEnabled(false);
    }
    engine::Light* light = muzzleLightComponent.get();
    if (!light) return;
    if (tp) {
        light->intensity = 0.0f;
        light->setEnabled(false);
        return;
    }
    if (!light->enabled()) return;
    // The light stays at full strength for muzzleLightDelay after the shot, then falls in a
    // straight line: from 8 at 100 per second it takes 0.08 s.
    if (light->intensity > 0.0f && engine::time() - shootStartTime > muzzleLightDelay)
        light->intensity = std::max(light->intensity - muzzleLightReduction * dt, 0.0f);
    if (light->intensity <= 0.0f) light->setEnabled(false);
}

// The third-person light fades every late frame and stops at 0.
void WeaponBehavior::thirdPersonLightFade() {
    engine::Light* light = muzzleLightComponentTPS.get();
    if (!light || light->intensity <= 0.0f) return;
    light->intensity = std::max(light->intensity - thirdPersonLightDecay * engine::frameTime(), 0.0f);
}

// Smokes in the pauses of the firing until the duration is over. A sprint, a melee attack or an
// offhand throw ends it early. Unlike the other effects, a reload does not let it past the wait
// for the body model.
engine::Routine WeaponBehavior::BarrelSmoke() {
    while (!muzzActive && thirdPerson()) co_await engine::nextFrame();
    barrelSmokeTime = engine::time();
    co_await engine::waitSeconds(barrelSmokeWait);
    while (engine::time() - barrelSmokeTime < barrelSmokeDuration) {
        const float now = engine::time();
        const bool meleeRecent = now - lastMeleeTime < meleeAttackTime;
        const bool sprinting = FPSWalkerComponent && FPSWalkerComponent->sprintActive;
        const bool throwing = PlayerWeaponsComponent && PlayerWeaponsComponent->offhandThrowActive;
        if (meleeRecent || sprinting || throwing) break;
        // The last shot must also be recent, so a held trigger on a weapon with more than 0.1 s
        // between shots still lets smoke out between them.
        const bool stillFiring = triggerHeld() && !reloading() && now - shootStartTime < stillFiringWindow;
        engine::ParticleSystem* smoke = barrelSmokeParticles.get();
        if (!stillFiring && smoke) {
            const engine::Transform* tpPoint = thirdPersonSmokePos.get();
            if (!thirdPerson() || tpPoint) {
                const bool aimedForm = aimed() && !deadZoneZooming();
                smoke->transform().setPosition(thirdPerson() ? tpPoint->position()
                                                             : smokePoint(barrelSmokeOffset, aimedForm));
                // At a time scale of 0 the start time never runs out, so puffs emitted then would
                // pile up in one place.
                if (engine::timeScale() > 0.0f) smoke->emit(engine::roundToInt(smoke->settings().rateOverTime));
            }
        }
        co_await engine::nextFrame();
    }
    // Reached from the timed end and from the break alike. Without it MuzzFlash would never start
    // barrel smoke again.
    barrelSmokeActive = false;
}

// ---------------------------------------------------------------- tracers and shells

engine::Routine WeaponBehavior::EmitTracers(engine::Vector3 tracerDirection) {
    while (waitsForBodyModel()) co_await engine::nextFrame();
    engine::Vector3 along, from;
    float dist = 0.0f, swimDist = 0.0f;
    if (thirdPerson()) {
        along = lookDirection + tracerDirection;
        if (const engine::Transform* tpTracer = TracerTransformTPS.get()) {
            engine::logError("tracer is Emitting");
            from = tpTracer->position();
            // The negative distance shifts the start back against the line of fire: a tracerDistTp
            // of 1.5 gives -3 here and -0.45 from the muzzle particles.
            dist = tracerDistTp * -2.0f;
        } else if (const engine::ParticleSystem* tpFlash = TPMuzzleFlash.get()) {
            from = tpFlash->transform().position();
            dist = tracerDistTp * -0.3f;
        } else {
            co_return;  // no third-person muzzle yet
        }
    } else {
        if (aimed() && muzzleFlash) {
            from = muzzleFlash->position();
        } else {
            const engine::Transform* camera = mainCamTransform.get();
            from = cameraPosition() + cameraForward() * smokeForward + lookDirectionOrCamera() * tracerOffset.z;
            if (camera) from = from + camera->right() * tracerOffset.x + camera->up() * tracerOffset.y;
        }
        // Kept for first-person shots only; a third-person tracer leaves the old value.
        tracerOrigin = from;
        along = lookDirectionOrCamera() + tracerDirection;
        dist = tracerDist;
        swimDist = tracerSwimDist;
    }
    if (WeaponEffects* effects = WeaponEffectsComponent.get())
        effects->BulletTracers(along, from, dist, swimDist, true);
}

// Takes a shell from the pool, hands it what it needs, hangs it under the gun and throws it out.
// The order matters: the fields are filled and the body is stopped before the push, and
// InitializeShell comes last.
engine::Routine WeaponBehavior::SpawnShell() {
    while (waitsForBodyModel()) co_await engine::nextFrame();
    if (shellEjectDelay > 0.0f) co_await engine::waitSeconds(shellEjectDelay);
    // View and aim are read after the delay, so the shell leaves from the point that fits the
    // moment of ejection, not that of the shot.
    const bool tp = thirdPerson();
    const bool zoomPoint = shellEjectPositionZoom && aimed() && !deadZoneZooming();
    engine::Transform* ejectAt = tp          ? shellEjectPositionTP.get()
                                 : zoomPoint ? shellEjectPositionZoom.get()
                                             : shellEjectPosition.get();
    if (!ejectAt) co_return;  // the body model has not given its ejection point yet
    shellEjectPos = ejectAt;
    ZirObjectPool* pool = ZirObjectPool::instance.get();
    engine::Ref<engine::SceneObject> taken;
    if (pool) taken = pool->SpawnPooledObj(shellRBPoolIndex, ejectAt->position(), ejectAt->rotation());
    if (!taken) co_return;  // an empty or unknown pool entry ejects nothing
    shell = taken;
    engine::Vector3 scale = shellScale;
    // Only third person rescales: an x of 4 becomes 2.6 and an x of 1 becomes 1.5. Exactly 3
    // counts as small.
    if (tp) scale = scale * (shellScale.x > 3.0f ? 0.65f : 1.5f);
    taken->transform().setLocalScale(scale);
    engine::RigidBody* body = taken->find<engine::RigidBody>();
    ShellEjection* ejection = taken->find<ShellEjection>();
    if (ejection) {
        // A pooled shell may still be running routines from its last use, which would act on it in
        // the middle of the new flight.
        ejection->stopAllRoutines();
        ejection->playerObj = playerObj;
        ejection->dzAiming = deadZoneAiming();
        ejection->PlayerRigidbodyComponent =
            FPSWalkerComponent ? FPSWalkerComponent->RigidbodyComponent : engine::Ref<engine::RigidBody>();
        ejection->WeaponBehaviorComponent = *this;
        ejection->RigidbodyComponent = body;
        ejection->FPSPlayerComponent = FPSPlayerComponent;
        ejection->gunObj = weaponObj;
        ejection->RBPoolIndex = shellRBPoolIndex;
    }
    engine::Transform& shellTransform = taken->transform();
    taken->setActive(false);
    shellTransform.setParent(nullptr, true);
    const engine::Transform* firstPersonPoint = shellEjectPosition.get();
    // In both views the shell goes under the parent of the first-person point when there is one,
    // and keeps its world place and size.
    shellTransform.setParent((firstPersonPoint ? firstPersonPoint : ejectAt)->parent(), true);
    taken->setActive(true);
    // A reused body can still carry the speed and spin of its last flight, which would add to the
    // new push.
    if (body) {
        body->setVelocity({});
        body->setSpin({});
        body->setMaxSpin(shellMaxSpin);
    }
    const float r1 = engine::Random::value();
    const float r2 = engine::Random::value();
    const float r3 = engine::Random::value();
    // Each axis varies on its own: side 0.7 to 1.1, up 0.6 to 1.1 and forward 0.4 to 0.6 times its
    // setting.
    shellEjectDirection = {shellSide * (0.7f + 0.4f * r1), shellUp * (0.6f + 0.5f * r2),
                           shellForward * (0.4f + 0.2f * r3)};
    if (body) {
        // Third person throws along the axes of the ejection point, first person along those of
        // the weapon. Small third-person shells get half as much force again.
        const engine::Vector3 impulse =
            tp ? ejectAt->transformDirection(shellEjectDirection) * (shellForce * (shellScale.x < 3.0f ? 1.5f : 1.0f))
               : transform().transformDirection(shellEjectDirection) * shellForce;
        body->push(impulse, engine::ForceKind::Impulse);
    }
    if (ejection) ejection->InitializeShell();
}

// ---------------------------------------------------------------- rotary barrel

void WeaponBehavior::rotateBarrel() {
    engine::Transform* barrel = rotatoryBarrel.get();
    if (!barrel) return;
    const float step = barrelRotationSpeed * engine::frameTime();
    // The value climbs while the trigger is held and falls at the same rate after. At a speed of
    // 600 it goes from 0 to 100 in a sixth of a second.
    currentBarrelRotation = std::clamp(currentBarrelRotation + (triggerHeld() ? step : -step), 0.0f, 100.0f);
    // The value is the angle turned in this frame, so at 0 the barrel stands still.
    barrel->rotate(engine::Vector3::back(), currentBarrelRotation);
}
