// The fighting routines of the NPC motor: the burst with its stance, the strafing movement and
// its point, the two turning routines, and the flight with its return.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav.h"
#include "engine/nav/nav_agent.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIMotorController.h"
#include "enemies/MWaypointGroup.h"
#include "player/ZirObjectPool.h"

namespace {

// Turns `self` towards `towards` by `factor`, keeping only the yaw; false (and no turn) when
// either horizontal offset is exactly 0.
bool turnYawTowards(engine::Transform& self, engine::Vector3 towards, float factor) {
    engine::Vector3 d = towards - self.position();
    // Offsets are compared exactly, so a point straight along one world axis counts as nothing to
    // turn to: from (20,0,0) towards (20,0,9) d.x is 0 and the result is false. The turning
    // routines loop on this result and end at such a step.
    if (d.x == 0.0f || d.z == 0.0f) return false;
    d.y = 0.0f;
    // The factor is a share of the angle still left. Speed 5 with a 0.02 s frame gives 0.1, a
    // tenth of the rest, so a turn slows down as it closes in.
    const engine::Quaternion turned =
        engine::Quaternion::slerp(self.rotation(), engine::Quaternion::lookRotation(d), factor);
    self.setRotation(engine::Quaternion::fromEuler(0.0f, turned.eulerAngles().y, 0.0f));
    return true;
}

}  // namespace

// ---------------------------------------------------------------- burst

engine::Routine AIMotorController::Shoot() {
    // Every way out of a burst leaves the NPC free to move again.
    auto finish = [this] {
        attackFinished = true;
        isReloading = false;
    };
    // Cleared before the first wait, so a caller sees the burst as under way as soon as
    // startRoutine returns.
    attackFinished = false;
    AIAttackBrainController* brain = NPCAttackComponent.get();
    engine::Animator* animator = AnimatorComponent.get();

    // Distance overrides chance: at 4 m the NPC strafes even with strafeChance 0, and the crouch
    // draw in the other branch is not made.
    if (useStrafing && (engine::Random::value() <= strafeChance || targetDistance <= 5.0f)) {
        if (engine::Random::value() <= strafeRunChance) {
            strafeMode = StrafeMode::Run;
            if (animator) {
                animator->set("Run", true);
                animator->setLayerWeight(walkStrafelayerIndex, 0.0f);
            }
        } else {
            strafeMode = StrafeMode::Walk;
            if (animator) {
                animator->setLayerWeight(runStrafelayerIndex, 0.0f);
                animator->set("Run", false);
            }
        }
        const engine::Vector3 centre = strafeAroundTarget && target ? target->position() : transform().position();
        strafeTargetPosition = centre;
        // The point must be set before the routine starts, because StrafeAroundPlayer sends the
        // agent to it once, in its first step.
        strafePoint = FindStrafePoint(centre, strafeRadius);
        isCrouching = false;
        isStrafing = true;
        stopRoutine("StrafeAroundPlayer");
        startRoutine("StrafeAroundPlayer");
    } else {
        const float r = engine::Random::value();
        StopStrafing();
        stopRoutine("StrafeAroundPlayer");
        if (r <= crouchChance) {
            isCrouching = true;
            isStrafing = false;
            DebugLine("Decided To Crouch");
        } else {
            isCrouching = false;
            DebugLine("DecidedToIdle");
        }
    }

    if (IsMelee()) {
        turning = false;
        SetAnimState(3);
        // The upper end of the range is excluded. With two variants, range(1, 2) gives 1, and max
        // keeps the range from being empty when fewer are set.
        if (animator) animator->set("Attack", engine::Random::range(1, std::max(2, attackVariants)));
        co_await engine::waitSeconds(0.5f);
        if (animator) animator->set("Attack", 0);
    }
    // The target can go away during any wait, so it is tested again after the swing and once more
    // after the delay below, before anything is fired.
    if (!target || TargetGone()) {
        finish();
        co_return;
    }
    co_await engine::waitSeconds(delayShootTime);
    if (!target || TargetGone()) {
        finish();
        co_return;
    }

    DebugError("Shoots Start");
    if (brain) brain->Fire();
    if (cancelAttackTaunt && vocalFx) vocalFx->stop();
    attackTime = engine::time() + 2.0f;
    // With delayShootTime 0.1 and shotDuration 0 this waits between 0.1 and 0.85 s.
    co_await engine::waitSeconds(delayShootTime + engine::Random::range(shotDuration, shotDuration + 0.75f));

    brain = NPCAttackComponent.get();
    // While the reload lasts attackFinished stays false, so the burst counts as unfinished until
    // reloadTime has passed.
    if (engine::Random::value() <= reloadChance && !isCrouching && !(brain && (brain->shooting || brain->isMeleeAttack))) {
        DebugError("NOw Reloading");
        isReloading = true;
        if (animator) animator->fire("Reload");
        co_await engine::waitSeconds(reloadTime);
    }
    // The burst is over for other code from here on, although this routine may still wait for the
    // roar and decide on a flight.
    finish();
    DebugError("Shoots End");

    if (canTaunt && engine::Random::value() <= tauntChanceAlert) {
        if (animator) animator->set("Taunt", 1);
        if (target) StartTurn(true, target->position(), 5.0f, 3.0f, true);
        if (!tauntsAlertsSFX.empty()) {
            engine::logError("Playing roar clip");
            PlayAudioAtPos::PlayClipAt(*engine::Random::pick(tauntsAlertsSFX), transform().position(), 1.0f, 0.0f, 1.0f,
                                       1.0f, 200.0f);
        }
        co_await engine::waitSeconds(GetAnimationPlayTime(animator, "Roar"));
        if (animator) animator->set("Taunt", 0);
    }
    SetAnimState(0);

    if (!target || TargetGone()) {
        target = nullptr;
        TargetAIComponent = nullptr;
        sightBlocked = false;
        co_return;
    }
    // Reached only by a burst that fired and still has its target; the early exits above skip the
    // flight decision.
    if (engine::Random::value() <= fleeChance && waypointGroup) {
        stopAllRoutines();  // this step still runs to its end; the flight started below survives
        waypointGroup->Shuffle();
        startRoutine("ActivateFleeBehavior");
    }
}

// ---------------------------------------------------------------- strafing

engine::Routine AIMotorController::StrafeAroundPlayer() {
    if (engine::NavAgent* nav = agent.get())
        if (nav->isActiveAndEnabled() && nav->onMesh()) nav->goTo(strafePoint);
    for (;;) {
        // Speed, stop flag and rotation are set again each frame, so a change made elsewhere lasts
        // one frame at most. The agent must not rotate the NPC, since this loop turns it to face
        // its target while it moves sideways.
        if (engine::NavAgent* nav = agent.get()) {
            nav->speed = strafeMode == StrafeMode::Run ? strafeRunSpeed : strafeWalkSpeed;
            if (nav->isActiveAndEnabled()) nav->stopped = false;
            nav->updateRotation = false;
        }
        const engine::Transform* face = target ? target.get() : (TargetAIComponent ? &TargetAIComponent->transform() : nullptr);
        if (!face) {
            isStrafing = false;
            co_return;
        }
        // The result is ignored: a target exactly along an axis skips the turn for this frame but
        // does not end the strafing. Arrival does not end it either, only a missing target or a
        // stop from outside.
        turnYawTowards(transform(), face->position(), 20.0f * engine::frameTime());
        isStrafing = true;
        co_await engine::nextFrame();
    }
}

// Tries up to 60 random points in the sphere and moves each to the mesh if that lies within 1 m,
// so a result can be radius + 1 from the centre. When none fits, it falls back to the wander
// point, the patrol point or the NPC's own place.
engine::Vector3 AIMotorController::FindStrafePoint(engine::Vector3 centre, float radius) {
    // It is shared by all NPCs, so its contents mean nothing beyond the query that filled it.
    static engine::NavPath path;  // reused: path queries keep their corner buffer
    const engine::NavAgent* nav = agent.get();
    for (int attempt = 0; attempt < 60; ++attempt) {
        const engine::Vector3 candidate = centre + engine::Random::insideUnitSphere() * radius;
        const std::optional<engine::NavPoint> onMesh = engine::Nav::nearestPoint(candidate, 1.0f);
        if (!onMesh) continue;
        // Only a partial path is refused.
        if (nav && nav->computePath(onMesh->position, path) && path.status == engine::NavPathStatus::Partial) continue;
        return onMesh->position;
    }
    if (UseWanderRegions) return currentWanderPoint;
    return curWayPoint ? curWayPoint->position() : transform().position();
}

// ---------------------------------------------------------------- turning

void AIMotorController::StartTurn(bool simple, engine::Vector3 point, float speed, float limit, bool attacking) {
    const char* name = simple ? "RotateTowardsSimple" : "RotateTowards";
    stopRoutine(name);
    const engine::RoutineHandle turn =
        startRoutine(simple ? RotateTowardsSimple(point, speed, limit, attacking) : RotateTowards(point, speed, limit, attacking));
    // A routine started from a call instead of a name has to be given its name, or the stopRoutine
    // above would not find it next time.
    engine::detail::nameRoutine(turn, name);
}

// Halts the agent first unless the NPC is strafing, then turns until the limit, a cancel or a zero
// offset ends it. RotateTowardsSimple does the same without touching the agent.
engine::Routine AIMotorController::RotateTowards(engine::Vector3 point, float speed, float limit, bool attacking) {
    const float start = engine::time();
    if (!isStrafing) {
        SetSpeed(0.0f);
        if (engine::NavAgent* nav = agent.get()) {
            if (nav->isActiveAndEnabled()) nav->stopped = true;
            nav->updateRotation = true;
        }
        DebugLine("Stopping Agent");
    }
    while (engine::time() < start + limit && !cancelRotate && TurnStep(point, speed, attacking)) co_await engine::nextFrame();
    turning = false;
    // The request is used up here; left set, it would end the next turn before its first step.
    cancelRotate = false;
}

engine::Routine AIMotorController::RotateTowardsSimple(engine::Vector3 point, float speed, float limit, bool attacking) {
    const float start = engine::time();
    while (engine::time() < start + limit && !cancelRotate && TurnStep(point, speed, attacking)) co_await engine::nextFrame();
    turning = false;
    cancelRotate = false;
}

bool AIMotorController::TurnStep(engine::Vector3 point, float speed, bool attacking) {
    turning = true;
    // While pursuing, the turn follows the last seen position as it stands. Otherwise it
    // overwrites it, with the target's moving eye point when attacking or else with the fixed
    // point.
    if (!pursueTarget) {
        const bool aimAtTarget = attacking && target &&
                                 (target.get() == playerTransform.get() || (TargetAIComponent && TargetAIComponent->enabled()));
        lastVisibleTargetPosition = aimAtTarget ? target->position() + target->up() * targetEyeHeight : point;
    }
    return turnYawTowards(transform(), lastVisibleTargetPosition, speed * engine::frameTime());
}

// ---------------------------------------------------------------- flight

engine::Routine AIMotorController::ActivateFleeBehavior() {
    // Remembered so that a character switched off while fleeing comes back with its senses.
    fleeSaved = {attackRange, listenRange, huntPlayer, walkOnPatrol, standWatch};
    // Tells onDisable that the values saved above are the ones to put back.
    fleeing = true;
    huntPlayer = walkOnPatrol = standWatch = turning = false;
    attackRange = listenRange = 0.0f;
    startRoutine("SpawnNPC");
    engine::logError("Fleeing");
    stopRoutine("RotateTowardsSimple");
    co_await engine::waitSeconds(engine::Random::range(minFleeTime, maxFleeTime));
    engine::logError("back from attack from flee");
    ReAttackTarget();
}

// Goes back to the default ranges, not to the saved ones, and leaves walkOnPatrol and standWatch
// off. Clearing fleeing keeps a later onDisable from bringing the saved values back.
void AIMotorController::ReAttackTarget() {
    stopAllRoutines();
    fleeing = false;
    if (huntPlayerOnFleeBack) huntPlayer = true;
    attackFinished = true;
    attackRangeAmt = attackRange = defaultAttackRange;
    listenRange = defaultListenRange;
    attackTime = 0.0f;
    startRoutine("SpawnNPC");
}

void AIMotorController::onDisable() {
    if (!fleeing) return;
    fleeing = false;
    attackRange = fleeSaved.attackRange;
    listenRange = fleeSaved.listenRange;
    huntPlayer = fleeSaved.huntPlayer;
    walkOnPatrol = fleeSaved.walkOnPatrol;
    standWatch = fleeSaved.standWatch;
}
