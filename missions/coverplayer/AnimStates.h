#pragma once
// The cover player's animator-state hub: the flags that the input hub, the cover system, the
// weapon hub and the gun write and read. Each frame it takes the camera's shoulder, decides
// vaulting and climbing from the parkour detector's findings, matches the vault, climb and get-up
// clips to the obstacle's top and pushes every flag to the player's animator.
#include "engine/anim/anim_runtime.h"
#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace engine {
class Animator;
class CharacterMover;
}  // namespace engine
class CameraRig;
class ParkourDetecter;

class AnimStates : public engine::Behaviour {
    ENGINE_COMPONENT(AnimStates, engine::Behaviour)

public:
    // Copies the animator's bools back into the flags (nothing calls it in play).
    void ResignStates();

    engine::Ref<engine::Animator> anim;            // taken at start
    engine::Ref<CameraRig> CamRig;                 // the rig named by the player's GlobalVars, at start
    engine::Ref<ParkourDetecter> PD_S;             // taken at start
    engine::Ref<engine::CharacterMover> controller;  // taken at start

    bool allowFire = true;  // the player may fire (fire limiter, reload)
    bool RHS = false;       // the camera is on the right shoulder

    // Locomotion input
    float Speed = 0.0f;      // forward
    float Direction = 0.0f;  // sideways
    float Turn = 0.0f;       // look
    bool Sprint = false;
    bool ToggleRun = false;  // run mode: the input hub doubles the inputs

    // Actions
    bool Aiming = false, Firing = false, Fighting = false;
    bool Aggressive = false;  // combat stance: raised by fire and reload, dropped by sprint, melee and a timer

    // Body state
    bool Falling = false;  // the ground probe finds nothing
    bool Vaulting = false, Climbing = false, GetUp = false;
    bool InCover = false;   // written by the cover system
    bool Scoped = false;    // designer-set: the main camera sits at the gun's muzzle
    bool Taunting = false;

    engine::AnimStateView stateInfo;  // layer 0's current state, refreshed by the matching
    engine::Vector3 m_Target;         // the match point of the current vault or climb

    // Normalised clip times between which the left hand is walked onto `m_Target`.
    static constexpr float m_VaultMatchTargetStart = 0.05f;
    static constexpr float m_VaultMatchTargetStop = 0.2f;
    static constexpr float m_ClimbMatchTargetStart = 0.05f;
    static constexpr float m_ClimbMatchTargetStop = 0.2f;

protected:
    void onStart() override;
    void onFrame() override;

private:
    void MatchTargets();
    void ParkourDecisions();
    void WriteAnimator();
};
