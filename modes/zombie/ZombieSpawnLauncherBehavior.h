#pragma once
// The launch points of a zombie level: a launcher brings one zombie in with its entry animation
// (down a roof and onto the ground, or up out of the ground), then hands it to its own behaviour
// by starting the motor's spawn routine. It stays busy until 3 s after the hand-over; the
// directors skip busy launchers. `spawnListener` on the zombie passes the entry animation's end on.
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"

namespace engine {
class Animator;
class SceneObject;
}  // namespace engine

enum class LauncherType { underGround = 0, UnderGroundAggressive = 1, RoofLand = 2, RoofJump = 3 };

// On a zombie: the entry animation's event "OnSpawnCompleted" raises the launcher's hand-over.
class spawnListener : public engine::Behaviour {
    ENGINE_COMPONENT(spawnListener, engine::Behaviour)

public:
    void OnSpawnCompleted() { onSpawnComplete.raise(); }

    engine::Delegate<> onSpawnComplete;  // one launcher at a time: each launch replaces it
};

class ZombieSpawnLauncherBehavior : public engine::Behaviour {
    ENGINE_COMPONENT(ZombieSpawnLauncherBehavior, engine::Behaviour)

public:
    // Activates `npcToSpawn`, takes its listener (this launcher alone), its animator and shows the
    // launch effect. A launch without a zombie writes one error line and does nothing.
    virtual void LaunchSpawnBehavior();
    // When the component starts: launches with `activateOnStart`.
    virtual void OnLauncherStart();
    // The entry has ended: the hand-over. Empty here.
    virtual void OnSpawnComplete() {}

    engine::Ref<engine::SceneObject> npcToSpawn;
    bool isBusy = false;
    bool activateOnStart = true;
    int TargetAnimatorLayer = 0;
    engine::Ref<engine::Animator> animatorComponent;
    bool rootMotionWas = false;  // the zombie's root motion before the entry
    bool hasLaunchEffect = false;
    int effectID = 0;
    engine::Ref<spawnListener> spListener;
    engine::Ref<engine::Transform> launchPoint;  // not read
    LauncherType launcherType = LauncherType::underGround;  // not read
    engine::Color gizmoColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};

protected:
    void onStart() override { OnLauncherStart(); }
    // The zombie's motor, animator layer and agent helpers of both kinds.
    void SetLayerWeight(float weight) const;
    void StartZombieBehaviour() const;
    void SetStandWatch(bool on) const;
    void DisableAgent() const;
    void RestoreRootMotion() const;
    void RecordRootMotion();
    bool HasZombie() const;
};

class ZombieRoofClimbLauncher : public ZombieSpawnLauncherBehavior {
    ENGINE_COMPONENT(ZombieRoofClimbLauncher, ZombieSpawnLauncherBehavior)

public:
    void LaunchSpawnBehavior() override;
    void OnLauncherStart() override;
    void OnSpawnComplete() override;
    engine::Routine StartActivation();
    engine::Routine MakeObjectFall(float duration);
    engine::Routine SpawnCompleteActions();
    // Length of the first clip of `animator`'s controller named `name`; 0 when none.
    static float GetAnimationPlayTime(const engine::Animator* animator, const char* name);

    engine::Ref<engine::Transform> fallPoint;
    engine::Ref<engine::Transform> endPoint;
    engine::Ref<engine::Transform> startPoint;  // not read
    std::string fallDownAnimName = "Climbing Down";
    bool isMoving = false;
    float speed = 5.0f;  // not read
};

class ZombieUnderGroundLauncher : public ZombieSpawnLauncherBehavior {
    ENGINE_COMPONENT(ZombieUnderGroundLauncher, ZombieSpawnLauncherBehavior)

public:
    void LaunchSpawnBehavior() override;
    void OnLauncherStart() override;
    void OnSpawnComplete() override;
    engine::Routine StartActivation();
    engine::Routine SpawnCompleteActions();
};
