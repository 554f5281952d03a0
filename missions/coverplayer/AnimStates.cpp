#include "missions/coverplayer/AnimStates.h"

#include "engine/anim/animator.h"
#include "engine/anim/humanoid.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "missions/coverplayer/CameraRig.h"
#include "missions/coverplayer/GlobalVars.h"
#include "missions/coverplayer/ParkourDetecter.h"

ENGINE_METHODS(AnimStates, ResignStates)
ENGINE_FIELDS(AnimStates, anim, CamRig, PD_S, controller, allowFire, RHS, Speed, Direction, Turn, Sprint, ToggleRun,
              Aiming, Firing, Fighting, Aggressive, Falling, Vaulting, Climbing, GetUp, InCover, Scoped, Taunting,
              m_Target)
// After the input hub, the fire limiter and the parkour detector have written this frame's flags,
// and before the parts that read the shoulder (the aim tracker, the weapon hub).
ENGINE_EXECUTION_ORDER(AnimStates, -50)

namespace {

// The animator parameters, hashed once: the hub sets them every frame.
struct AnimStatesParams {
    engine::AnimParam spd = engine::Animator::param("SPD"), dir = engine::Animator::param("DIR"),
                      turn = engine::Animator::param("Turn"), sprint = engine::Animator::param("Sprint"),
                      rhs = engine::Animator::param("RHS"), aim = engine::Animator::param("Aim"),
                      aggressive = engine::Animator::param("Aggressive"), fire = engine::Animator::param("Fire"),
                      vault = engine::Animator::param("Vault"), climb = engine::Animator::param("Climb"),
                      getUp = engine::Animator::param("GetUp"), inCover = engine::Animator::param("InCover"),
                      melee = engine::Animator::param("Melee"), taunt = engine::Animator::param("Taunt"),
                      fall = engine::Animator::param("Fall"), parkourState = engine::Animator::param("ParkourState");
};

const AnimStatesParams& animStatesParams() {
    static const AnimStatesParams params;
    return params;
}

constexpr float animStatesMoveDamp = 0.1f;   // speed and direction
constexpr float animStatesTurnDamp = 0.5f;
constexpr float animStatesParkourIdle = 0.05f;  // "ParkourState" below it: no parkour clip plays
constexpr float animStatesTopClearance = 0.1f;

// The top of the obstacle a probe hit, below the hit point: the collider's half height above the
// object's own height, and a little clearance.
engine::Vector3 animStatesTopOf(const engine::Hit& hit) {
    engine::Vector3 target = hit.point;
    const float halfHeight = hit.collider ? hit.collider->bounds().extents.y : 0.0f;
    const float base = hit.object ? hit.object->transform().position().y : 0.0f;
    target.y = halfHeight + base + animStatesTopClearance;
    return target;
}

}  // namespace

void AnimStates::onStart() {
    anim = find<engine::Animator>();
    PD_S = find<ParkourDetecter>();
    controller = find<engine::CharacterMover>();
    if (const GlobalVars* vars = find<GlobalVars>(); vars && vars->cam) CamRig = vars->cam->find<CameraRig>();
    animStatesParams();
}

void AnimStates::onFrame() {
    MatchTargets();
    if (CamRig) RHS = CamRig->shoulder != CameraRig::Shoulder::Left;
    ParkourDecisions();
    WriteAnimator();
}

// In the vault, climb and get-up clips the left hand is walked onto the obstacle's top. Only a rig
// with a humanoid bone map has a hand to walk.
void AnimStates::MatchTargets() {
    if (!anim || !anim->bound()) return;
    if (anim->inTransition(0)) return;
    stateInfo = anim->currentState(0);
    const bool vault = stateInfo.isName("Vault1") || stateInfo.isName("GetUp");
    const bool climb = stateInfo.isName("Climb");
    if ((!vault && !climb) || !anim->isHuman() || anim->isAligning()) return;
    const float start = vault ? m_VaultMatchTargetStart : m_ClimbMatchTargetStart;
    const float stop = vault ? m_VaultMatchTargetStop : m_ClimbMatchTargetStop;
    if (stateInfo.normalizedTime >= stop) return;
    anim->alignPart(m_Target, engine::Quaternion::identity(), engine::HumanBone::LeftHand, {1.0f, 1.0f, 1.0f}, 0.0f,
                    start, stop);
}

void AnimStates::ParkourDecisions() {
    GetUp = PD_S && PD_S->PDense;
    const float parkourState = anim && anim->bound() ? anim->getFloat(animStatesParams().parkourState) : 0.0f;
    if (PD_S && parkourState < animStatesParkourIdle) {
        if (PD_S->PLow && !PD_S->PHigh) {
            m_Target = animStatesTopOf(PD_S->VaultHit);
            Vaulting = true;
            Climbing = false;
        } else if (PD_S->PLow && PD_S->PHigh) {
            m_Target = animStatesTopOf(PD_S->ClimbHit);
            Vaulting = false;
            Climbing = true;
        }
        if (PD_S->PLow || PD_S->PHigh) return;
    }
    Vaulting = false;
    Climbing = false;
}

void AnimStates::WriteAnimator() {
    if (!anim || !anim->bound()) return;
    const AnimStatesParams& p = animStatesParams();
    const float dt = engine::frameTime();
    engine::Animator& a = *anim;
    a.setDamped(p.spd, Speed, animStatesMoveDamp, dt);
    a.setDamped(p.dir, Direction, animStatesMoveDamp, dt);
    a.setDamped(p.turn, Turn, animStatesTurnDamp, dt);
    a.set(p.sprint, Sprint);
    a.set(p.rhs, RHS);
    a.set(p.aim, Aiming);
    a.set(p.aggressive, Aggressive);
    a.set(p.fire, allowFire && Firing);
    a.set(p.vault, Vaulting);
    a.set(p.climb, Climbing);
    a.set(p.getUp, GetUp);
    a.set(p.inCover, InCover);
    a.set(p.melee, Fighting);
    a.set(p.taunt, Taunting);
    // A character that the ground probe misses is shown falling only while it is off the ground.
    const bool grounded = controller && controller->isActiveAndEnabled() && controller->grounded();
    a.set(p.fall, !grounded && Falling);
}

void AnimStates::ResignStates() {
    if (!anim) return;
    const engine::Animator& a = *anim;
    Sprint = a.getBool("Sprint");
    RHS = a.getBool("RHS");
    Aiming = a.getBool("Aim");
    Aggressive = a.getBool("Aggressive");
    Firing = a.getBool("Fire");
    Vaulting = a.getBool("Vault");
    Climbing = a.getBool("Climb");
    GetUp = a.getBool("GetUp");
    InCover = a.getBool("InCover");
    Fighting = a.getBool("Melee");
    Taunting = a.getBool("Taunt");
}
