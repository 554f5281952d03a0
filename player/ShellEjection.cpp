/*
 * Runs one ejected shell from the moment the weapon hands it over until it returns to the pool.
 * InitializeShell resets what an earlier use left behind, finds the player through the main
 * camera, gives the shell its spin and starts DetachShell. That routine watches the player's state
 * each frame and unparents the shell when a release condition holds. Independently,
 * onCollisionEnter plays one landing sound and onFrame recycles the shell when its removal time
 * has passed.
 */
#include "player/ShellEjection.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player/ZirObjectPool.h"

ENGINE_METHODS(ShellEjection, InitializeShell, DetachShell)
ENGINE_FIELDS(ShellEjection, WeaponBehaviorComponent, RigidbodyComponent, PlayerRigidbodyComponent, playerObj,
              gunObj)

void ShellEjection::InitializeShell() {
    const engine::Camera* main = engine::Camera::main();
    const PlayerCameraControl* control = main ? main->find<PlayerCameraControl>() : nullptr;
    // The player is looked up again on each call, and a broken link on the way leaves all three
    // references null. DetachShell takes that as the signal to let go at once.
    FPSPlayerComponent = control && control->playerObj ? control->playerObj->find<FPSPlayer>() : nullptr;
    const FPSPlayer* player = FPSPlayerComponent.get();
    PlayerWeaponsComponent = player ? player->PlayerWeaponsComponent : nullptr;
    FPSWalkerComponent = player ? player->FPSWalkerComponent : nullptr;
    // The flag is not reset by a new ejection, so a reused shell reports the missing player only
    // once.
    if ((!PlayerWeaponsComponent || !FPSWalkerComponent) && !reportedNoPlayer) {
        engine::logError(object().path() + ": the shell found no player, inventory or movement through the main "
                                           "camera; it leaves the gun at once");
        reportedNoPlayer = true;
    }
    // A body handed over by the weapon takes precedence; the walker's own body is only the
    // fallback.
    if (!PlayerRigidbodyComponent && FPSWalkerComponent)
        PlayerRigidbodyComponent = FPSWalkerComponent->RigidbodyComponent;
    myTransform = transform();
    // Both flags must be raised again here, because an earlier use of the same shell cleared them
    // on detaching and landing.
    parentState = soundState = true;
    // Copying afresh also undoes the sign flip below from the last use. Without a weapon the shell
    // keeps the values it already has.
    if (const WeaponBehavior* weapon = WeaponBehaviorComponent.get()) {
        shellRotateUp = weapon->shellRotateUp;
        shellRotateSide = weapon->shellRotateSide;
        shellDuration = weapon->shellDuration;
    }
    startTime = engine::time();
    // Removal is counted from this call, not from the moment of detaching: a start at 10 s with a
    // duration of 7 gives 17 s.
    shellRemovalTime = startTime + static_cast<float>(shellDuration);
    if (!RigidbodyComponent) RigidbodyComponent = object().find<engine::RigidBody>();
    if (engine::RigidBody* body = RigidbodyComponent.get()) {
        // Spin left from the previous use would add to the new impulses, so it is cleared first.
        body->setSpin({});
        body->setMaxSpin(1000.0f);
    }
    // The range yields 0 or 1, so the up spin is reversed about half the time.
    if (engine::Random::range(0, 2) == 0) shellRotateUp = -shellRotateUp;
    if (engine::RigidBody* body = RigidbodyComponent.get()) {
        // With shellRotateSide at 0.3 the impulse lies between 0.03 and 0.036.
        body->twistLocal(engine::Vector3::up() * (engine::Random::range(0.1f, 0.12f) * shellRotateSide),
                         engine::ForceKind::Impulse);
        body->twistLocal(engine::Vector3::right() * (engine::Random::range(0.25f, 0.9f) * shellRotateUp),
                         engine::ForceKind::Impulse);
    }
    // This comes last because the routine makes its first check before this method returns, and it
    // reads startTime and the player references set above.
    startRoutine(DetachShell());
}

engine::Routine ShellEjection::DetachShell() {
    while (true) {
        const float now = engine::time();
        const float elapsed = now - startTime;
        // The references are read again on each pass rather than held across the wait for the next
        // frame.
        const PlayerWeapons* weapons = PlayerWeaponsComponent.get();
        const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
        const FPSPlayer* player = FPSPlayerComponent.get();
        engine::RigidBody* body = RigidbodyComponent.get();
        if (!weapons || !walker || !player) {
            transform().setParent(nullptr, true);
            parentState = false;
            co_return;
        }
        // Bullet time is sampled every frame, so a change while the shell is attached switches the
        // limit that the same elapsed time is measured against.
        const bool bulletTime = player->bulletTimeActive;
        const bool timeUp = (!bulletTime && elapsed > weapons->shellParentTime) ||
                            (bulletTime && elapsed > weapons->shellBtParentTime);
        // On a platform only the time limit frees the shell; sprinting, switching weapons,
        // crawling and dead-zone aiming are not considered.
        if (walker->playerParented) {
            if (timeUp) {
                // On a moving platform the shell keeps the platform's whole motion.
                transform().setParent(nullptr, true);
                if (const engine::RigidBody* carrier = PlayerRigidbodyComponent.get(); carrier && body)
                    body->push(carrier->velocity(), engine::ForceKind::VelocityChange);
                parentState = false;
                co_return;
            }
        } else if (timeUp || (dzAiming && elapsed > weapons->shellDzParentTime) || weapons->switching ||
                   (walker->sprintActive && !walker->cancelSprint) || (walker->prone && walker->moving)) {
            transform().setParent(nullptr, true);
            if (walker->moving && !walker->sprintActive && !walker->canRun && body)
                if (const engine::RigidBody* carrier = PlayerRigidbodyComponent.get()) {
                    // The vertical part is dropped, so a player velocity of (2, 1, -3) adds (2, 0,
                    // -3) to the shell.
                    const engine::Vector3 v = carrier->velocity();
                    body->push({v.x, 0.0f, v.z}, engine::ForceKind::VelocityChange);
                }
            parentState = false;
            co_return;
        }
        co_await engine::nextFrame();
    }
}

// The flag is cleared even when there are no sounds, so later bounces return at the first line.
void ShellEjection::onCollisionEnter(const engine::Collision&) {
    if (!soundState) return;
    if (!shellSounds.empty()) {
        // The upper bound is excluded, so the index stays within the list; the empty check above
        // guarantees that there is something to pick.
        const engine::AudioClip& clip =
            shellSounds[static_cast<size_t>(engine::Random::range(0, static_cast<int>(shellSounds.size())))];
        PlayAudioAtPos::PlayClipAt(clip, transform().position(), 0.75f, 1.0f, 1.0f, 1.0f, 50.0f);
    }
    soundState = false;
}

void ShellEjection::onFrame() {
    if (engine::time() <= shellRemovalTime) return;
    // RBPoolIndex has to name the pool entry the shell came from. Without a pool the shell stays
    // active and the attempt repeats on the next frame.
    if (ZirObjectPool* pool = ZirObjectPool::instance.get()) pool->RecyclePooledObj(RBPoolIndex, object());
}
