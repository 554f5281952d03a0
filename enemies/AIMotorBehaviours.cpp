// The behaviour routines of the NPC motor: the start, stand watch, patrol (with the companion's
// following and ordered moves), the head-hunt token search and the engagement loop.
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/AIMotorController.h"
#include "enemies/MWaypointGroup.h"
#include "enemies/NPCRegistry.h"
#include "modes/botmatch/CollectableTocken.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/ZirObjectPool.h"

namespace {

// Appended directly to the NPC's name when no usable navigation mesh is found, hence the leading
// spaces.
constexpr const char* noMeshText =
    "  <color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC closer to "
    "navmesh.";

// Straight-line distance with height included, so a point on the floor above does not count as
// near merely because it is overhead.
float distanceTo(const engine::Transform& self, engine::Vector3 point) {
    return engine::Vector3::distance(self.position(), point);
}

// One patrol step of `motor` at `point`, the `index`th of `last` + 1: true when the patrol ends
// there (the last point of a single pass, or the only point, once near); otherwise, once near,
// `advance` picks the next point and a spawned NPC walks on.
template <class Advance>
bool patrolPointEnds(AIMotorController& motor, engine::Vector3 point, int index, int last, const Advance& advance) {
    // The distance is taken once, before `advance` can change the current point. Callers pass
    // `point` as a copy, so the rest of their pass still travels to the old point and the new one
    // takes effect on the next pass.
    const float c = distanceTo(motor.transform(), point);
    // With patrolOnce and four points (last = 3), index 3 ends the patrol once the NPC is near;
    // indexes 0 to 2 fall through and advance as in a looping patrol.
    if (motor.patrolOnce && index == last) return c < motor.pickNextDestDist;
    if (!(c < motor.pickNextDestDist)) return false;
    if (last == 0) return true;
    advance();
    // Patrol() chooses walkSpeed over runSpeed by this flag, so a spawned NPC can run to its first
    // point and walk from there on.
    if (motor.spawned && distanceTo(motor.transform(), point) < motor.pickNextDestDist) motor.walkOnPatrol = true;
    return false;
}

}  // namespace

// Prints only while drawDebugGizmos is on, so the loops can call it on each pass without filling
// the log.
void AIMotorController::DebugLine(const char* text) const {
    if (drawDebugGizmos) engine::logInfo(text);
}

void AIMotorController::DebugError(const char* text) const {
    if (drawDebugGizmos) engine::logError(text);
}

// ---------------------------------------------------------------- common pass steps

void AIMotorController::EffectiveRange() { attackRangeAmt = WithinSixSecondsOfHit() ? 6.0f * attackRange : attackRange; }

// One-time setup that the watch and patrol loops retry each pass. The flag is set only after the
// player's capsule was found active and the pairs were made, so an early call leaves it clear and
// a later pass tries again.
void AIMotorController::IgnorePlayerCollisions() {
    if (collisionState || !playerObj || !playerObj->activeInHierarchy()) return;
    engine::CapsuleCollider* capsule = FPSWalker ? FPSWalker->capsule.get() : nullptr;
    // Pairs are made of colliders in the world: until the capsule has joined it, this waits.
    if (!capsule || !capsule->isActiveAndEnabled()) return;
    for (const engine::Ref<engine::Collider>& c : colliders)
        if (engine::Collider* own = c.get())
            if (own->isActiveAndEnabled()) engine::Physics::ignorePair(*own, *capsule);
    collisionState = true;
}

// Hearing alone is enough, even with no target. AttackTarget() copes with that case: if its own
// search leaves the target null, it clears the heard flags and returns, so the caller does not
// engage again on the same noise.
bool AIMotorController::EngageTest() const { return (target && targetVisible) || heardPlayer || heardTarget; }

// Clears both the stored speed and the one given to SetSpeed(), and halts the agent only if it is
// active. Without a usable agent the speeds still drop to zero.
void AIMotorController::StopMoving() {
    speedAmt = 0.0f;
    if (engine::NavAgent* nav = agent.get())
        if (nav->isActiveAndEnabled()) nav->stopped = true;
    SetSpeed(0.0f);
}

// Returns true when it stopped by the player.
bool AIMotorController::FollowStep(bool initializeAnim) {
    // With no player transform nothing is moved and the result is false, so callers do not treat
    // the NPC as stopped.
    if (!playerTransform) return false;
    const engine::Vector3 player = playerTransform->position();
    const float d = distanceTo(transform(), player);
    if (d <= pickNextDestDist) {
        StopMoving();
        return true;
    }
    const float now = engine::time();
    // Two thresholds keep the NPC from flickering between gaits. With pickNextDestDist at 3, it
    // stops within 3, runs beyond 6, and between the two changes to walkSpeed only when more than
    // 2 seconds have passed since it last ran; until then speedAmt keeps its value.
    if (d > 2.0f * pickNextDestDist) {
        speedAmt = runSpeed;
        lastRunTime = now;
    } else if (now - lastRunTime > 2.0f) {
        speedAmt = walkSpeed;
    }
    if (initializeAnim) InitializeAnim();
    TravelToPoint(player);
    return false;
}

// A null target is not "gone"; AttackTarget() handles that separately. A target without an AI
// component is judged by its active state alone, while an NPC also counts as gone when its hit
// points fall below 1.
bool AIMotorController::TargetGone() const {
    if (!target) return false;
    if (!target->object().activeInHierarchy()) return true;
    const AIMotorController* npc = TargetAIComponent.get();
    return npc && (npc->HitPoints() < 1 || !npc->object().activeInHierarchy());
}

// ---------------------------------------------------------------- start

engine::Routine AIMotorController::SpawnNPC() {
    // Entry point of the behaviour routines: it picks a starting mode and launches AttackTarget,
    // Patrol or StandWatch by name. Patrol and StandWatch come back here when huntPlayer is set,
    // so this must tolerate being run again on an NPC that has already spawned.
    if (UseWanderRegions) UpdateRegion();
    // A dead NPC leaves here, before behaviorSpawned is set and before any routine, the token
    // search included, is started.
    if (HitPoints() <= 0) co_return;
    behaviorSpawned = true;
    agent = find<engine::NavAgent>();
    engine::NavAgent* nav = agent.get();
    if (nav) {
        nav->setEnabled(false);
        nav->setEnabled(true);
        if (nav->isActiveAndEnabled()) nav->clearRoute();
        nav->speed = runSpeed;
        // An agent that is not yet on the mesh gets one frame before the final test. The pointer
        // is fetched again afterwards because the agent may have gone away during the wait.
        if (!nav->onMesh()) co_await engine::nextFrame();
        nav = agent.get();
    }
    if (!nav || !nav->onMesh()) {
        engine::logInfo(object().name() + noMeshText);
    } else {
        spawnTime = engine::time();
        // firstWaypoint counts from 1: a value of 1 gives index 0, while 0 gives -1, which fails
        // the range checks below and leads to StandWatch.
        const int first = firstWaypoint - 1;
        std::vector<engine::Ref<engine::Transform>>* points = waypointGroup ? &waypointGroup->Points() : nullptr;
        // Hunting takes priority over wander regions, waypoints and standWatch. It also overwrites
        // factionNum and attackRange, so the configured values are lost for later passes.
        if (huntPlayer) {
            factionNum = 2;
            TargetThePlayer();
            if (playerTransform) lastVisibleTargetPosition = playerTransform->position() + playerTransform->up() * targetEyeHeight;
            attackRange = 2048.0f;
            startRoutine("AttackTarget");
            speedAmt = runSpeed;
            SetSpeed(runSpeed);
            if (playerTransform) TravelToPoint(playerTransform->position());
            DebugError("Traveling From here 2");
        } else if (UseWanderRegions && first >= 0 && first < static_cast<int>(WanderWayPointGroup.size())) {
            currentWanderPoint = WanderWayPointGroup[static_cast<size_t>(first)];
            speedAmt = runSpeed;
            startPosition = currentWanderPoint;
            TravelToPoint(currentWanderPoint);
            StopStrafing();
            startRoutine("Patrol");
        } else if (!standWatch && points && first >= 0 && first < static_cast<int>(points->size()) &&
                   (*points)[static_cast<size_t>(first)]) {
            curWayPoint = (*points)[static_cast<size_t>(first)];
            speedAmt = runSpeed;
            // startPosition becomes the first waypoint instead of the place of spawning.
            // StandWatch() returns to startPosition, so this decides where the NPC goes if it
            // later stops patrolling.
            startPosition = curWayPoint->position();
            TravelToPoint(startPosition);
            StopStrafing();
            startRoutine("Patrol");
        } else {
            TravelToPoint(startPosition);
            StopStrafing();
            startRoutine("StandWatch");
        }
    }
    // Runs alongside whichever mode was chosen, and starts even when no mesh was found.
    if (IsTokenCollector) startRoutine("LookForClosestAvailableTokens");
}

// ---------------------------------------------------------------- stand watch

engine::Routine AIMotorController::StandWatch() {
    // Holds the NPC at startPosition, or near the player when following, with one pass per frame.
    // An engagement suspends this loop until AttackTarget() returns, so the two do not steer the
    // NPC at the same time.
    for (;;) {
        if (huntPlayer) {
            startRoutine("SpawnNPC");
            co_return;
        }
        // Sets attackRangeAmt to six times attackRange while WithinSixSecondsOfHit() holds: 20
        // becomes 120. This must precede FindClosestTarget(), which is given the result.
        EffectiveRange();
        IgnorePlayerCollisions();
        CanSeeTarget();
        if (EngageTest()) {
            const engine::RoutineHandle attack = startRoutine("AttackTarget");
            co_await attack;
        } else if (NPCRegistry* registry = NPCRegistryComponent.get()) {
            StopStrafing();
            // The search runs after EngageTest(), so a target it finds is acted on in a later
            // pass.
            registry->FindClosestTarget(&object(), *this, transform().position(), attackRangeAmt, factionNum);
        }
        if (attackTime <= engine::time()) {
            bool stopped = false;
            // An order overrides following: with both flags set the NPC heads for startPosition.
            // An ordered move is made at runSpeed, a plain return to the post at walkSpeed.
            if (!followPlayer || orderedMove) {
                if (distanceTo(transform(), startPosition) > pickNextDestDist) {
                    speedAmt = orderedMove ? runSpeed : walkSpeed;
                    InitializeAnim();
                    TravelToPoint(startPosition);
                } else {
                    StopMoving();
                    stopped = true;
                }
            } else {
                stopped = FollowStep(true);
            }
            if (stopped) {
                DebugError("Stopping Agent");
                // The animation state is reset only when no attack is still playing out, so
                // standing still does not cut one short.
                if (attackFinished && attackTime <= engine::time()) SetAnimState(0);
            }
        }
        co_await engine::nextFrame();
    }
}

// ---------------------------------------------------------------- patrol

engine::Routine AIMotorController::Patrol() {
    // Each pass settles the patrol point, then fights, then moves, at half-second intervals. The
    // routine ends by starting its successor and returning at once, so patrol and watch do not
    // both drive the NPC.
    for (;;) {
        if (huntPlayer) {
            startRoutine("SpawnNPC");
            co_return;
        }
        engine::Vector3 point;
        bool finish = false;
        if (UseWanderRegions) {
            // The zero vector stands for "no wander point", so a point exactly at the world origin
            // would also end the patrol here.
            if (currentWanderPoint == engine::Vector3::zero() || WanderWayPointGroup.empty()) {
                startRoutine("StandWatch");
                co_return;
            }
            point = currentWanderPoint;
            // The index and the last position are read before the callback runs, because
            // UpdateRegion() may change the current point and its group.
            const int index = IndexOf(point);
            const int last = static_cast<int>(WanderWayPointGroup.size()) - 1;
            finish = patrolPointEnds(*this, point, index, last, [&] {
                // With fewer than two regions the point is not advanced: the NPC stays at it.
                if (WanderRegions.size() >= 2) {
                    // The last point of a region leads to UpdateRegion(); earlier ones lead to the
                    // next point of the same region.
                    if (index == last)
                        UpdateRegion();
                    else
                        currentWanderPoint = PickNextWaypoint(index);
                }
            });
        } else {
            if (!curWayPoint || !waypointGroup) {
                startRoutine("StandWatch");
                co_return;
            }
            point = curWayPoint->position();
            const std::vector<engine::Ref<engine::Transform>>& points = waypointGroup->Points();
            int index = -1;
            // The first match wins, so a waypoint listed twice resolves to its lower index. One
            // that is not in the group leaves the index at -1.
            for (size_t i = 0; i < points.size(); ++i)
                if (points[i] == curWayPoint) {
                    index = static_cast<int>(i);
                    break;
                }
            const int last = static_cast<int>(points.size()) - 1;
            finish = patrolPointEnds(*this, point, index, last, [&] { curWayPoint = PickNextWaypoint(curWayPoint, index); });
        }
        if (finish) {
            speedAmt = 0.0f;
            // The point just reached becomes the post that StandWatch() holds; without this the
            // NPC would walk back to its earlier startPosition.
            startPosition = point;
            startRoutine("StandWatch");
            co_return;
        }

        EffectiveRange();
        IgnorePlayerCollisions();
        if (EngageTest()) {
            const engine::RoutineHandle attack = startRoutine("AttackTarget");
            co_await attack;
            // After a fight, the pause and `continue` restart the pass from the top, so huntPlayer
            // and the patrol point are read afresh before the NPC moves.
            co_await engine::waitSeconds(0.5f);
            continue;
        }
        if (NPCRegistry* registry = NPCRegistryComponent.get())
            registry->FindClosestTarget(&object(), *this, transform().position(), attackRangeAmt, factionNum);
        if (attackTime <= engine::time()) {
            // An ordered move ends the patrol: once near startPosition the NPC goes over to
            // StandWatch. Whoever sets orderedMove must therefore have put the destination in
            // startPosition.
            if (orderedMove && !followPlayer) {
                if (distanceTo(transform(), startPosition) <= pickNextDestDist) {
                    StopMoving();
                    startRoutine("StandWatch");
                    co_return;
                }
                speedAmt = runSpeed;
                TravelToPoint(startPosition);
            } else if (followPlayer && !orderedMove) {
                if (FollowStep(false)) engine::logError("Stopping Agent");
            } else {
                // Reached when neither flag is set and also when both are. With both set, the
                // patrol carries on here, whereas StandWatch() lets the order win.
                speedAmt = walkOnPatrol ? walkSpeed : runSpeed;
                TravelToPoint(point);
            }
        }
        co_await engine::waitSeconds(0.5f);
    }
}

// ---------------------------------------------------------------- head-hunt tokens

engine::Routine AIMotorController::LookForClosestAvailableTokens() {
    // Runs once a second for as long as the routine lives, and affects movement only through the
    // shared waypoint. Triggers are included explicitly so that token colliders set up as triggers
    // are found.
    for (;;) {
        engine::logError("looking for closest token");
        engine::QueryOptions tokens;
        tokens.mask = TokenLayer;
        tokens.triggers = engine::TriggerOption::Include;
        closestTokenCount = engine::Physics::collidersInSphere(transform().position(), TokenCollectionRadius,
                                                               closestTokens.data(), tokenCapacity, tokens);
        if (closestTokenCount > 0 && closestTokens[0]) {
            engine::SceneObject& found = closestTokens[0]->object();
            const CollectableTocken* token = found.find<CollectableTocken>();
            // Tokens released by the NPC's own faction are passed over, leaving ClosestToken and
            // the waypoint as they were.
            if (token && token->ReleasedFaction != factionNum) {
                ClosestToken = found;
                // A collector in wander or watch mode has no patrol point to move.
                if (curWayPoint) curWayPoint->setPosition(found.transform().position());
            }
        }
        closestTokens.fill(nullptr);  // the colliders are only valid during the search
        co_await engine::waitSeconds(1.0f);
    }
}

// ---------------------------------------------------------------- engagement loop

void AIMotorController::Taunt(const std::vector<engine::AudioClip>& clips, float volume, float voiceBlend) {
    const std::optional<engine::AudioClip> clip = engine::Random::pick(clips);
    if (!clip) return;
    // Two blends are in play: voiceBlend goes to the NPC's own source, while the positional
    // playback below uses the spatialBlend member. Changing one does not change the other.
    if (engine::AudioSource* voice = vocalFx.get()) {
        voice->setVolume(volume);
        voice->setPitch(engine::Random::range(0.94f, 1.0f));
        voice->spatialBlend = voiceBlend;
        voice->clip = *clip;
    }
    PlayAudioAtPos::PlayClipAt(*clip, transform().position(), volume, spatialBlend, 1.0f, 0.0f, maxSpatialRange);
}

engine::Routine AIMotorController::AttackTarget() {
    // One engagement, run until the target is gone, absent, out of range or lost from sight for
    // too long. Returning hands control back to the StandWatch() or Patrol() pass that awaited it;
    // SpawnNPC() starts it for a hunt without waiting.
    for (;;) {
        float now = engine::time();
        if (NPCRegistry* registry = NPCRegistryComponent.get())
            registry->FindClosestTarget(&object(), *this, transform().position(), attackRangeAmt, factionNum);
        // The heard flags are left alone here. If one is still set, the caller engages again, and
        // a pass with no target clears it below.
        if (TargetGone()) {
            target = nullptr;
            TargetAIComponent = nullptr;
            sightBlocked = false;
            co_return;
        }
        DebugLine("Attacking Target");
        // A target whose AI component is disabled ends the engagement too, except during a hunt.
        if (!target || (TargetAIComponent && !TargetAIComponent->enabled() && !huntPlayer)) {
            TargetAIComponent = nullptr;
            timeout = 0.0f;
            heardPlayer = heardTarget = damaged = false;
            StopStrafing();
            co_return;
        }

        // Random taunts wait until the alert has been played, unless there are no alert clips. A
        // failed roll leaves lastTauntTime alone, so the next pass rolls again without another
        // full delay.
        if (now - lastTauntTime > tauntDelay && !tauntSnds.empty() && (alertTaunt || alertSnds.empty()) &&
            engine::Random::value() < tauntChance) {
            Taunt(tauntSnds, tauntVol, 0.3f);
            lastTauntTime = now;
        }
        // Played once per engagement: alertTaunt blocks repeats until the loss of the target
        // clears it. Updating lastTauntTime keeps a random taunt from following straight after.
        if (!alertTaunt && !alertSnds.empty()) {
            Taunt(alertSnds, alertVol, 0.5f);
            lastTauntTime = now;
            alertTaunt = true;
        }

        // Measured once per pass; the range tests below all use this value even though the NPC may
        // have been sent elsewhere in between.
        const float dist = distanceTo(transform(), target->position());
        engine::NavAgent* nav = agent.get();
        const bool onMesh = nav && nav->isActiveAndEnabled() && nav->onMesh();
        // A hunter heads for the player on every pass, whether or not the player is visible, and
        // skips the range test that would drop the target.
        if (huntPlayer) {
            InitializeAnim();
            TargetThePlayer();
            speedAmt = runSpeed;
            if (playerTransform) TravelToPoint(playerTransform->position());
            DebugLine("Traveling From here 1");
            isStrafing = isCrouching = false;
            if (nav) {
                nav->updateRotation = true;
                if (onMesh) nav->stopped = false;
            }
            stopRoutine("StrafeAroundPlayer");
        } else {
            if (heardPlayer && IsPlayerTarget()) {
                InitializeAnim();
                speedAmt = runSpeed;
                if (onMesh) nav->stopped = false;
                SearchTarget(target->position());
                DebugLine("Pursue Target from here 2");
            }
            if (heardTarget) {
                InitializeAnim();
                speedAmt = runSpeed;
                SearchTarget(target->position());
                DebugLine("Pursue Target from here 3");
            }
            // attackRangeAmt is whatever the calling loop last set; this routine does not
            // recompute it. If a hit had raised 20 to 120 when the fight began, a target at 50 is
            // kept for as long as 120 stands.
            if (dist > attackRangeAmt) {
                target = nullptr;
                speedAmt = walkSpeed;
                DebugError("system breaked");
                co_return;
            }
            if (onMesh) nav->stopped = false;
        }

        // The aim point is the player's lean object while pursuing, so it follows leaning;
        // otherwise it is eye height along the target's own up direction.
        if (pursueTarget && FPSWalker && FPSWalker->leanObj)
            lastVisibleTargetPosition = FPSWalker->leanObj->transform().position();
        else
            lastVisibleTargetPosition = target->position() + target->up() * targetEyeHeight;

        now = engine::time();
        if (!targetVisible || sightBlocked) {
            // While an attack is unfinished, or during a hunt, losing sight changes nothing in
            // this pass.
            if (!huntPlayer && attackFinished) {
                StopStrafing();
                // The deadline is six seconds after the last clear sight: seen at 10.0, the NPC
                // still searches at 15.9 and gives up at 16.0.
                if (timeout > now) {
                    InitializeAnim();
                    speedAmt = runSpeed;
                    SetSpeed(runSpeed);
                    SearchTarget(target->position());
                    DebugLine("Pursue Target from here 1");
                } else {
                    // Clearing the heard flags together with the target makes EngageTest() false,
                    // so the caller resumes its own movement. Clearing alertTaunt lets the next
                    // engagement open with the alert again.
                    heardPlayer = heardTarget = alertTaunt = false;
                    speedAmt = 0.0f;
                    SetSpeed(0.0f);
                    if (nav && nav->isActiveAndEnabled()) nav->stopped = true;
                    DebugError("Stopping agent");
                    target = nullptr;
                    co_return;
                }
            }
        } else {
            timeout = now + 6.0f;
            if (dist <= shootRange) {
                // Started only when no turn is under way, so passes that follow quickly do not
                // stack turns.
                if (!turning) StartTurn(false, lastVisibleTargetPosition, 20.0f, 0.2f, true);
                if (!isStrafing) {
                    speedAmt = 0.0f;
                    SetSpeed(0.0f);
                    if (nav) nav->speed = 0.0f;
                }
            } else if (!huntPlayer) {
                // In view but too far to shoot: the NPC closes in, and strafing is cancelled first
                // so that it does not compete with the approach. A hunter has already been given
                // its destination above.
                SearchTarget(target->position());
                isStrafing = isCrouching = false;
                if (nav) {
                    nav->updateRotation = true;
                    if (nav->isActiveAndEnabled()) nav->stopped = false;
                }
                stopRoutine("StrafeAroundPlayer");
                DebugLine("Pursue Target from here 2");
            }
            InitializeAnim();
            speedAmt = runSpeed;
            // The angle between the facing and the flat line from the eye to the aim point.
            engine::Vector3 towards = lastVisibleTargetPosition - (transform().position() + engine::Vector3::up() * eyeHeight);
            // Dropping the height makes this a test of heading alone. Facing along z with the aim
            // point at (3, 3.4, 3) from the eye, the vector becomes (3, 0, 3) and the angle is 45
            // degrees, however high the target stands.
            towards.y = 0.0f;
            const engine::Vector3 forward = transform().forward();
            // A target straight above or below leaves a zero-length flat vector, which has no
            // direction; the angle then counts as 0.
            const float angle = forward.sqrMagnitude() * towards.sqrMagnitude() < 1e-15f
                                    ? 0.0f
                                    : engine::Vector3::angle(forward, towards);
            // A sniper skips the angle test but not the range. The comparison is strict, so at
            // exactly shootRange the NPC turns towards the target without firing.
            if (dist < shootRange && (angle < shootAngle || isSniperEnemy)) {
                if (attackFinished) {
                    const engine::RoutineHandle burst = startRoutine("Shoot");
                    // The loop waits for Shoot to finish, so no second burst starts from here
                    // meanwhile. Sight and distance are then judged afresh on the next pass.
                    co_await burst;
                } else {
                    speedAmt = 0.0f;
                    SetSpeed(0.0f);
                    if (engine::NavAgent* stopping = agent.get())
                        if (stopping->isActiveAndEnabled()) stopping->stopped = true;
                    StopStrafing();
                    DebugError("Stopping Agent");
                }
                inAttackMode = true;
            } else {
                inAttackMode = false;
            }
        }

        // Until animInit is set the loop runs at 0.3 second intervals rather than every frame, so
        // reactions are coarser in that state.
        if (animInit)
            co_await engine::nextFrame();
        else
            co_await engine::waitSeconds(0.3f);
    }
}
