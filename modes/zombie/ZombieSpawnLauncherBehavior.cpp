/*
 * Brings a zombie in through a launcher and then hands it to its own motor. The base launch
 * activates the zombie, hooks its listener and shows the effect; the roof and ground launchers add
 * a routine that poses and animates it. The end of the entry reaches OnSpawnComplete, by the
 * listener's event or, for the roof, also by the end of the fall. That starts the closing routine,
 * which starts the motor, fades the animator layer out and at last clears isBusy. A zombie without
 * a listener skips the entry and goes straight to the hand-over.
 */
#include "modes/zombie/ZombieSpawnLauncherBehavior.h"

#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/render/particle_system.h"
#include "enemies/AIMotorController.h"
#include "services/util/GenericUIDPooler.h"

ENGINE_METHODS(spawnListener, OnSpawnCompleted)
ENGINE_FIELDS(ZombieSpawnLauncherBehavior, npcToSpawn, isBusy, activateOnStart, TargetAnimatorLayer, hasLaunchEffect,
              effectID, launchPoint)
ENGINE_METHODS(ZombieRoofClimbLauncher, StartActivation, SpawnCompleteActions)
ENGINE_FIELDS(ZombieRoofClimbLauncher, fallPoint, endPoint, startPoint, isMoving)
ENGINE_METHODS(ZombieUnderGroundLauncher, StartActivation, SpawnCompleteActions)

// ---------------------------------------------------------------- the base launch

void ZombieSpawnLauncherBehavior::OnLauncherStart() {
    if (activateOnStart) LaunchSpawnBehavior();
}

bool ZombieSpawnLauncherBehavior::HasZombie() const {
    if (npcToSpawn) return true;
    engine::logError(object().path() + ": no zombie to launch");
    return false;
}

void ZombieSpawnLauncherBehavior::LaunchSpawnBehavior() {
    if (!HasZombie()) return;
    spListener = nullptr;
    isBusy = true;
    npcToSpawn->setActive(true);
    // Looked up anew on each launch: the derived launchers read spListener afterwards to decide
    // between the animated entry and an immediate hand-over.
    spListener = npcToSpawn->find<spawnListener>();
    if (spawnListener* listener = spListener.get()) {
        // A reused zombie may still point to the launcher that brought it in before; without
        // clearing, that one would run its hand-over again.
        listener->onSpawnComplete.clear();
        listener->onSpawnComplete.add(*this, &ZombieSpawnLauncherBehavior::OnSpawnComplete);
    }
    animatorComponent = npcToSpawn->find<engine::Animator>();
    // The hand-over is fully prepared by now, so the returns from here on only drop the effect.
    if (!hasLaunchEffect) return;
    GenericUIDPooler* pool = GenericUIDPooler::instance.get();
    engine::Ref<engine::SceneObject> effect = pool ? pool->GetPooledItem(effectID) : engine::Ref<engine::SceneObject>();
    if (!effect) return;
    effect->setActive(true);
    effect->transform().setPosition(transform().position());
    if (engine::ParticleSystem* particles = effect->findInChildren<engine::ParticleSystem>()) particles->play();
}

void ZombieSpawnLauncherBehavior::SetLayerWeight(float weight) const {
    // The fade loops run until the weight falls below zero, for example 0.02 - 0.05 = -0.03; the
    // clamp makes that last step exactly 0.
    if (engine::Animator* animator = animatorComponent.get()) animator->setLayerWeight(TargetAnimatorLayer, std::max(weight, 0.0f));
}

void ZombieSpawnLauncherBehavior::StartZombieBehaviour() const {
    if (AIMotorController* motor = npcToSpawn ? npcToSpawn->find<AIMotorController>() : nullptr) motor->startRoutine("SpawnNPC");
}

void ZombieSpawnLauncherBehavior::SetStandWatch(bool on) const {
    if (AIMotorController* motor = npcToSpawn ? npcToSpawn->find<AIMotorController>() : nullptr) motor->standWatch = on;
}

void ZombieSpawnLauncherBehavior::DisableAgent() const {
    if (engine::NavAgent* agent = npcToSpawn ? npcToSpawn->find<engine::NavAgent>() : nullptr) agent->setEnabled(false);
}

// Has to run before the roof entry switches root motion off, or RestoreRootMotion would bring back
// the wrong state. Without an animator it records false.
void ZombieSpawnLauncherBehavior::RecordRootMotion() {
    rootMotionWas = animatorComponent && animatorComponent->rootMotion();
}

void ZombieSpawnLauncherBehavior::RestoreRootMotion() const {
    if (engine::Animator* animator = animatorComponent.get()) animator->setRootMotion(rootMotionWas);
}

// ---------------------------------------------------------------- down from a roof

void ZombieRoofClimbLauncher::OnLauncherStart() { ZombieSpawnLauncherBehavior::OnLauncherStart(); }

void ZombieRoofClimbLauncher::LaunchSpawnBehavior() {
    // The base checks again, but returning here keeps the error to one line and leaves the
    // movement state untouched.
    if (!HasZombie()) return;
    // Set before any routine starts, because MakeObjectFall only loops while it is true.
    isMoving = true;
    endPoint = fallPoint;
    startPoint = transform();
    ZombieSpawnLauncherBehavior::LaunchSpawnBehavior();
    if (spListener) {
        startRoutine(StartActivation());
        return;
    }
    OnSpawnComplete();
    if (fallPoint) npcToSpawn->transform().setPosition(fallPoint->position());
}

float ZombieRoofClimbLauncher::GetAnimationPlayTime(const engine::Animator* animator, const char* name) {
    return AIMotorController::GetAnimationPlayTime(animator, name);
}

// Poses the zombie at the launcher, plays the climb for the length of its clip and then starts the
// fall as a routine of its own. The frame waits separate the pose, the "WallFall" trigger and the
// return of the model.
engine::Routine ZombieRoofClimbLauncher::StartActivation() {
    engine::SceneObject* zombie = npcToSpawn.get();
    if (!zombie) co_return;
    RecordRootMotion();
    DisableAgent();
    zombie->transform().setPosition(transform().position());
    zombie->transform().setRotation(transform().rotation());
    SetLayerWeight(1.0f);
    co_await engine::nextFrame();

    // The first child is taken as the model, so the order of the zombie's children matters; it is
    // hidden for the frame after the trigger is fired.
    engine::SceneObject* model = zombie->transform().childCount() > 0 ? &zombie->transform().child(0).object() : nullptr;
    if (model) model->setActive(false);
    if (animatorComponent) animatorComponent->fire("WallFall");
    SetLayerWeight(1.0f);
    co_await engine::nextFrame();

    if (model) model->setActive(true);
    // The fall begins 0.2 s before the clip ends: a 2 s clip waits 1.8 s. A missing clip has
    // length 0, which gives -0.2 and no wait.
    const float climb = GetAnimationPlayTime(animatorComponent.get(), fallDownAnimName.c_str()) - 0.2f;
    if (climb > 0.0f) co_await engine::waitSeconds(climb);

    // The fall sets the position itself each frame; root motion would move the zombie as well.
    if (animatorComponent) animatorComponent->setRootMotion(false);
    startRoutine(MakeObjectFall(GetAnimationPlayTime(animatorComponent.get(), "FallDown")));
    if (animatorComponent) animatorComponent->fire("FallDown");
    co_await engine::nextFrame();
}

// Eases in: each frame the zombie covers the fraction elapsed / duration of what is left.
engine::Routine ZombieRoofClimbLauncher::MakeObjectFall(float duration) {
    float elapsed = 0.0f;
    while (isMoving) {
        engine::SceneObject* zombie = npcToSpawn.get();
        if (!zombie || !endPoint) break;
        elapsed += engine::frameTime();
        // With a duration of 1 s, frames of 0.25 s and 4 m to fall, t is 0.25, 0.5, 0.75 and 1,
        // and the height goes 3, 1.5, 0.375, 0. A duration of 0 lands on the first step.
        const float t = duration > 0.0f ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
        engine::Transform& body = zombie->transform();
        // The last step copies the end point instead of computing it, so no rounding error
        // remains.
        body.setPosition(t >= 1.0f ? endPoint->position() : body.position() + (endPoint->position() - body.position()) * t);
        if (t >= 1.0f) {
            isMoving = false;
            engine::logInfo("Object movement completed.");
        }
        co_await engine::nextFrame();
    }
    // Also reached when the end point is lost during the fall, so the zombie is still handed over.
    OnSpawnComplete();
}

void ZombieRoofClimbLauncher::OnSpawnComplete() { startRoutine(SpawnCompleteActions()); }

engine::Routine ZombieRoofClimbLauncher::SpawnCompleteActions() {
    if (!npcToSpawn) co_return;
    // Without a listener no fall has taken place, so the zombie is put on the ground here.
    if (!spListener && fallPoint) npcToSpawn->transform().setPosition(fallPoint->position());
    float w = 1.0f;
    RestoreRootMotion();
    SetStandWatch(false);
    co_await engine::waitSeconds(0.25f);
    StartZombieBehaviour();
    // At 3 per second the fade takes a third of a second; with the waits around it the launcher is
    // free about 3.6 s after this routine starts.
    while (w >= 0.0f) {
        w -= 3.0f * engine::frameTime();
        SetLayerWeight(w);
        co_await engine::nextFrame();
    }
    co_await engine::waitSeconds(3.0f);
    isBusy = false;
}

// ---------------------------------------------------------------- up out of the ground

void ZombieUnderGroundLauncher::OnLauncherStart() { ZombieSpawnLauncherBehavior::OnLauncherStart(); }

void ZombieUnderGroundLauncher::LaunchSpawnBehavior() {
    if (!HasZombie()) return;
    ZombieSpawnLauncherBehavior::LaunchSpawnBehavior();
    if (spListener) {
        startRoutine(StartActivation());
        return;
    }
    // Without a listener the zombie moves to the launcher only if there is a launch effect;
    // otherwise it enters where it stands.
    if (hasLaunchEffect) npcToSpawn->transform().setPosition(transform().position());
    OnSpawnComplete();
}

// Only sets up the rise; unlike the roof entry it never ends itself, and the hand-over waits for
// the listener's event.
engine::Routine ZombieUnderGroundLauncher::StartActivation() {
    engine::SceneObject* zombie = npcToSpawn.get();
    if (!zombie) co_return;
    RecordRootMotion();
    DisableAgent();
    SetLayerWeight(1.0f);
    zombie->transform().setPosition(transform().position());
    zombie->transform().setRotation(transform().rotation());
    co_await engine::nextFrame();
    zombie->setActive(true);
    // The upper bound is exclusive, so the value is 1 or 2.
    if (animatorComponent) animatorComponent->set("GroundSpawn", engine::Random::range(1, 3));
    SetLayerWeight(1.0f);
    co_await engine::nextFrame();
}

void ZombieUnderGroundLauncher::OnSpawnComplete() { startRoutine(SpawnCompleteActions()); }

engine::Routine ZombieUnderGroundLauncher::SpawnCompleteActions() {
    float w = 1.0f;
    RestoreRootMotion();
    StartZombieBehaviour();
    // The motor is already running during this one-second fade, while standWatch is cleared only
    // after it; with the 3 s wait the launcher is free after about 4 s.
    while (w >= 0.0f) {
        w -= engine::frameTime();
        SetLayerWeight(w);
        co_await engine::nextFrame();
    }
    SetStandWatch(false);
    SetLayerWeight(0.0f);
    co_await engine::waitSeconds(3.0f);
    SetLayerWeight(0.0f);
    isBusy = false;
}
