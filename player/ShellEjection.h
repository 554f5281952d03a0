#pragma once
// A pooled ejected shell: the weapon places it at its ejection point, attaches it to the gun,
// pushes it and calls InitializeShell. The shell spins, stays with the gun for a moment (less in
// bullet time or dead-zone aiming, none while sprinting, switching or crawling), then leaves with
// the share of the player's motion that fits, clinks once on its first landing and goes back to
// the player's pool `shellDuration` seconds after it left the gun.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {
class RigidBody;
}
class FPSPlayer;
class FPSRigidBodyWalker;
class PlayerWeapons;
class WeaponBehavior;

class ShellEjection : public engine::Behaviour {
    ENGINE_COMPONENT(ShellEjection, engine::Behaviour)

public:
    void InitializeShell();
    // Checks once per frame, from inside InitializeShell on, until the shell leaves the gun.
    engine::Routine DetachShell();

    // Handed over by the weapon before InitializeShell.
    engine::Ref<WeaponBehavior> WeaponBehaviorComponent;
    engine::Ref<engine::RigidBody> RigidbodyComponent;
    engine::Ref<engine::RigidBody> PlayerRigidbodyComponent;
    engine::Ref<engine::SceneObject> playerObj, gunObj;
    bool dzAiming = false;
    int RBPoolIndex = 0;
    // Designer data
    std::vector<engine::AudioClip> shellSounds;

    // State
    engine::Ref<FPSPlayer> FPSPlayerComponent;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    float shellRotateUp = 0.0f, shellRotateSide = 0.0f;
    int shellDuration = 0;
    float startTime = 0.0f, shellRemovalTime = 0.0f;
    bool parentState = true, soundState = true;
    engine::Ref<engine::Transform> myTransform;

protected:
    void onFrame() override;
    void onCollisionEnter(const engine::Collision& collision) override;

private:
    bool reportedNoPlayer = false;
};
