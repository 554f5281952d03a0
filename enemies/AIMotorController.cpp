/*
 * Gives one NPC its senses, its movement orders and its life from activation to reuse. onEnable
 * prepares a fresh life and starts the behaviour routine by name, onStart then finds the agent and
 * any player links still open, and onFrame blends the animation layers and looks for the target.
 * The routines and the per-frame code share their state in fields such as target,
 * TargetAIComponent, timeout, speedAmt, attackFinished and behaviorSpawned. Orders such as
 * GoToPosition only leave a point and flags for a running routine to pick up. ResetMe has to come
 * before a start, because it stops all routines of the motor.
 */
#include "enemies/AIMotorController.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/humanoid.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/nav/nav_agent.h"
#include "engine/render/camera.h"
#include "enemies/AIAttackBrainController.h"
#include "enemies/AIDamageComponent.h"
#include "enemies/MWaypointGroup.h"
#include "enemies/NPCRegistry.h"
#include "enemies/WanderRegion.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GameManagerController.h"
#include "player/PlayerCameraControl.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

// The strings given to startRoutine, stopRoutine and callLater, such as "SpawnNPC" or
// "StrafeAroundPlayer", are names from this list, so a rename has to change both places.
ENGINE_METHODS(AIMotorController, AddToRegistry, ChangeFaction, CommandNPC, PopulateRegion, UpdateRegion, ResetMe,
               SpawnNPC, StandWatch, Patrol, LookForClosestAvailableTokens, AttackTarget, Shoot, StrafeAroundPlayer,
               ActivateFleeBehavior, ReAttackTarget, LookForNPCIfItGetsStuck,
               StopStrafing, HuntTargetEnemy, HideIntroDisplay, CollectTokenHeadHunt, InitializeAnim, ReloadSFX,
               UnloadSFX, ReshaftSFX)
// Every link (clones remap them) and the fields spawners set by name.
ENGINE_FIELDS(AIMotorController, myTransform, agent, AnimatorComponent, colliders, NPCAttackComponent,
              CharacterDamageComponent, NPCRegistryComponent, NPCMgrObj, playerObj, playerTransform, FPSWalker,
              PlayerWeaponsComponent, WeaponBehaviorComponent, vocalFx, footstepsFx, target, TargetAIComponent,
              customTargetForHunt, waypointGroup, WanderRegions, TempWanderRegion, currentWanderRegion, curWayPoint,
              IntroDisplay, SpineboneTransform, objectWithAnims, ClosestToken, factionNum, huntPlayer, standWatch,
              patrolOnce, walkOnPatrol, shootRange, attackRange, activateOnStart, followPlayer, UseWanderRegions,
              firstWaypoint, listenRange, eyeHeight)

namespace {

// Animation parameters of the NPC controllers.
const engine::AnimParam animState = engine::Animator::param("AnimState");
const engine::AnimParam runAnimSpeedParam = engine::Animator::param("RunAnimSpeed");
const engine::AnimParam verticalParam = engine::Animator::param("VerticaVelocity");
const engine::AnimParam horizontalParam = engine::Animator::param("HorizontalVelocity");

constexpr int crouchLayer = 4;
constexpr int weaponLayer = 1;

// Moves a layer weight at a fixed rate per second and keeps it within 0 to 1. With up = 5 and dt =
// 0.02 a rising 0.5 becomes 0.6, and a full rise takes 0.2 s.
float approach(float current, bool rising, float up, float down, float dt) {
    return std::clamp(current + (rising ? up * dt : -down * dt), 0.0f, 1.0f);
}

// Turns `self` towards `towards` by `factor`, keeping only the yaw; nothing when either
// horizontal offset is exactly 0.
void turnYaw(engine::Transform& self, engine::Vector3 towards, float factor) {
    engine::Vector3 d = towards - self.position();
    if (d.x == 0.0f || d.z == 0.0f) return;
    d.y = 0.0f;
    const engine::Quaternion turned =
        engine::Quaternion::slerp(self.rotation(), engine::Quaternion::lookRotation(d), factor);
    self.setRotation(engine::Quaternion::fromEuler(0.0f, turned.eulerAngles().y, 0.0f));
}

// Whether the weapon fires silently. Weapons without the field fire aloud.
template <class W>
bool firesSilently(const W& weapon) {
    // The branch is chosen at compile time for each weapon type. A type without silentShots still
    // compiles, because the line that reads the field is discarded for it.
    if constexpr (requires { weapon.silentShots; })
        return weapon.silentShots;
    else
        return false;
}

bool inHierarchy(const engine::Transform& t, const engine::Transform& root) { return &t == &root || t.isChildOf(root); }

}  // namespace

// ---------------------------------------------------------------- activation

// Every activation, in this order: regions, side list, registration a moment later, the state of
// a fresh life, the two audio sources, the links, the reset, the behaviour start and the stuck
// check. The delayed calls also run when the character was switched off meanwhile.
void AIMotorController::onEnable() {
    // Cleared first, so that a link still missing in this life is reported again even if the last
    // life reported it.
    reportedLinks = 0;
    if (UseWanderRegions) {
        PopulateRegion();
        // Room for the largest region's points, so that region changes allocate nothing.
        size_t most = 0;
        for (const engine::Ref<WanderRegion>& r : WanderRegions)
            if (r) most = std::max(most, static_cast<size_t>(std::max(r->minWaypoints, r->maxWaypoints)));
        WanderWayPointGroup.reserve(most);
    }
    PrepareSightLine();
    // A registry already linked is kept here. AddToRegistry looks it up anew 0.25 s later and
    // repeats the side list, which covers an NPC enabled before the registry exists.
    if (!NPCRegistryComponent) NPCRegistryComponent = NPCRegistry::instance.get();
    AddToSideList();
    callLater("AddToRegistry", 0.25f);

    myTransform = transform();
    startPosition = transform().position();
    timeout = 0.0f;
    // Far enough back that a new life does not begin inside the six seconds after a hit: at time 0
    // the difference is already 16.
    attackedTime = -16.0f;
    // Two lengths back means that no joke counts as playing: a 3 s clip gives -6, and at time 0
    // the 6 s passed already exceed the 3 s.
    if (jokeFx) jokePlaying = -2.0f * jokeFx.length();
    collisionState = false;
    defaultAttackRange = attackRange;
    defaultListenRange = listenRange;

    // The two sources are added once; a reused character gets the same settings on the same two.
    if (!audioAdded || !footstepsFx || !vocalFx) {
        footstepsFx = object().add<engine::AudioSource>();
        vocalFx = object().add<engine::AudioSource>();
        audioAdded = true;
    }
    SetUpAudio(*footstepsFx, footStepVol);
    SetUpAudio(*vocalFx, vocalVol);

    if (!objectWithAnims) objectWithAnims = transform();
    AnimatorComponent = objectWithAnims->object().find<engine::Animator>();
    if (!AnimatorComponent) ReportMissing(MissingLink::Animator, "animator (animation skipped)");
    // Before its first frame a character may be enabled ahead of the player and the hub: it looks
    // again at its start and reports only then.
    FindLinks(hasStarted());
    NPCAttackComponent = find<AIAttackBrainController>();
    CharacterDamageComponent = find<AIDamageComponent>();
    colliders.clear();
    colliderScratch.clear();
    object().findAllInChildren<engine::Collider>(colliderScratch, true);
    for (engine::Collider* c : colliderScratch) colliders.emplace_back(c);
    colliderScratch.clear();
    attackRangeAmt = attackRange;
    SetAnimState(0);

    // This has to run before the start: ResetMe stops every routine of the motor and would end the
    // new behaviour at once. On a first activation agent can still be null here, as onStart looks
    // it up.
    ResetMe();
    if (activateOnStart) startRoutine("SpawnNPC");

    if (engine::Animator* animator = AnimatorComponent.get()) animator->set(runAnimSpeedParam, runAnimSpeed);
    attackFinished = true;
    if (!SpineboneTransform && AnimatorComponent)
        SpineboneTransform = AnimatorComponent->bone(engine::HumanBone::UpperChest);
    callLater("LookForNPCIfItGetsStuck", 8.0f);
}

// Runs for both sources at every activation, so it also undoes the random pitch and the blend that
// PlayVoice left behind in the last life. With playOnEnable off, a clip still assigned does not
// sound on reuse.
void AIMotorController::SetUpAudio(engine::AudioSource& source, float volume) {
    source.setVolume(volume);
    source.spatialBlend = 1.0f;
    source.setPitch(1.0f);
    source.dopplerLevel = 0.0f;
    source.bypassEffects = source.bypassListenerEffects = source.bypassReverbZones = true;
    source.maxDistance = 10.0f;
    source.rollOff = engine::RollOff::Linear;
    source.playOnEnable = false;
}

// The player from the gameplay hub's main camera. A link the scene lacks is reported once per
// activation and the steps that need it are skipped.
void AIMotorController::FindLinks(bool report) {
    // Stays true through the early exits of a quiet call, which tells onStart to search again with
    // reports on.
    linksPending = !report;
    GameManagerController* hub = GameManagerController::instance.get();
    if (!hub) return report ? ReportMissing(MissingLink::Hub, "gameplay hub (the player is not seen)") : void();
    engine::Camera* camera = hub->mainCamera.get();
    if (!camera) return report ? ReportMissing(MissingLink::Camera, "main camera (the player is not seen)") : void();
    PlayerCameraControl* control = camera->object().find<PlayerCameraControl>();
    if (!control || !control->playerObj)
        return report ? ReportMissing(MissingLink::Player, "player (the player is not seen)") : void();
    linksPending = false;
    playerObj = control->playerObj;
    playerTransform = playerObj->transform();
    FPSWalker = playerObj->find<FPSRigidBodyWalker>();
    if ((!FPSWalker || !FPSWalker->capsule) && report) ReportMissing(MissingLink::Capsule, "walker capsule (the player is not seen)");
    PlayerWeapons* weapons = nullptr;
    if (control->weaponObj) {
        weapons = control->weaponObj->find<PlayerWeapons>();
        if (!weapons) weapons = control->weaponObj->findInChildren<PlayerWeapons>(true);
    }
    PlayerWeaponsComponent = weapons;
    if (!weapons && report) ReportMissing(MissingLink::Inventory, "weapon inventory (gunfire is not heard)");
}

void AIMotorController::ReportMissing(MissingLink which, const char* link) {
    // Each kind of link owns one bit: the kind with value 2 sets 4. One integer thus remembers all
    // reports of an activation, which limits the enum to 32 kinds.
    const uint32_t bit = 1u << static_cast<uint32_t>(which);
    if (reportedLinks & bit) return;
    reportedLinks |= bit;
    engine::logError(object().name() + ": no " + link);
}

void AIMotorController::onStart() {
    defaultRunSpeed = runSpeed;
    defaultWalkSpeed = walkSpeed;
    NPCRegistry* registry = NPCRegistry::instance ? NPCRegistry::instance.get() : NPCRegistryComponent.get();
    if (registry) NPCMgrObj = registry->object();
    agent = find<engine::NavAgent>();
    // A quiet search can succeed without the inventory or the walker and then leaves linksPending
    // false. Those two are tested as well, so that they are looked up again and reported.
    if (linksPending || !PlayerWeaponsComponent || !FPSWalker) FindLinks(true);
    if (customTargetForHunt) HuntTargetEnemy();
}

void AIMotorController::AddToRegistry() {
    NPCRegistry* registry = NPCMgrObj ? NPCMgrObj->find<NPCRegistry>() : nullptr;
    if (!registry) registry = NPCRegistry::instance.get();
    NPCRegistryComponent = registry;
    if (!registry) return;
    // Once only: a pooled character is activated for every life, and every query scans the list.
    if (std::find(registry->Npcs.begin(), registry->Npcs.end(), engine::Ref<AIMotorController>(this)) ==
        registry->Npcs.end())
        registry->Npcs.emplace_back(this);
    AddToSideList();
}

// Side 1 goes to the companion list; every other side number shares the enemy list. The search
// before adding keeps the NPC from being listed twice when onEnable and AddToRegistry both call
// this.
void AIMotorController::AddToSideList() {
    NPCRegistry* registry = NPCRegistryComponent.get();
    if (!registry) return;
    std::vector<engine::Ref<AIMotorController>>& side = factionNum == 1 ? registry->companionNPCs : registry->enemyNPCs;
    if (std::find(side.begin(), side.end(), engine::Ref<AIMotorController>(this)) == side.end()) side.emplace_back(this);
}

void AIMotorController::ChangeFaction(int side) {
    target = nullptr;
    factionNum = side;
}

// Brings the NPC back to a state from which SpawnNPC can run again. attackFinished has to become
// true, because TravelToPoint and SearchTarget refuse to move while it is false, and an attack
// routine cut off by stopAllRoutines can no longer set it.
void AIMotorController::ResetMe() {
    attackFinished = true;
    target = nullptr;
    TargetAIComponent = nullptr;
    sightBlocked = turning = isCrouching = isStrafing = behaviorSpawned = false;
    StopStrafing();
    stopAllRoutines();
}

// ---------------------------------------------------------------- per frame

void AIMotorController::onFrame() {
    const float dt = engine::frameTime();
    StrafeLayer = strafeMode == StrafeMode::Walk ? walkStrafelayerIndex : runStrafelayerIndex;
    engine::Animator* animator = AnimatorComponent.get();
    engine::NavAgent* nav = agent.get();
    // The strafe layer shows only during an unfinished attack on a target. The weights are
    // computed before CanSeeTarget runs, so a target gained or lost there changes them on the next
    // frame.
    currentStrafingWeight = approach(currentStrafingWeight, !isCrouching && target && !attackFinished, 5.0f, 4.0f, dt);
    // The squared limit of 2 is a speed of about 1.41. An NPC without an agent counts as slow, so
    // it can still show the crouch.
    const bool slow = !nav || nav->velocity().sqrMagnitude() <= 2.0f;
    currentCrouchingWeight = approach(currentCrouchingWeight, isCrouching && slow, 5.0f, 3.0f, dt);
    currentShootLayerWeight = approach(currentShootLayerWeight, isReloading, 5.0f, 3.0f, dt);
    if (animator) {
        animator->setLayerWeight(StrafeLayer, currentStrafingWeight);
        animator->setLayerWeight(crouchLayer, currentCrouchingWeight);
        animator->setLayerWeight(weaponLayer, currentShootLayerWeight);
    }

    CanSeeTarget();

    engine::Transform& self = transform();
    if (!IsMelee() && target && !attackFinished) turnYaw(self, target->position(), 5.0f * dt);

    const engine::Vector3 position = self.position();
    const engine::Vector3 moved = position - lastPosition;
    const engine::Vector3 unit = moved.magnitude() < 1e-5f ? engine::Vector3::zero() : moved.normalized();
    const float blend = std::clamp(5.0f * dt, 0.0f, 1.0f);
    // Both dot products compare unit vectors, so they carry the direction of movement and not its
    // speed: walking straight ahead gives 1 and 0, stepping to the right 0 and 1, standing still 0
    // and 0.
    const float forwardDot = engine::Vector3::dot(self.forward().normalized(), unit);
    const float rightDot = engine::Vector3::dot(self.right().normalized(), unit);
    verticalMovement += (forwardDot - verticalMovement) * blend;
    horizontalMovement += (rightDot - horizontalMovement) * blend;
    if (useStrafing && animator) {
        animator->set(verticalParam, verticalMovement);
        animator->set(horizontalParam, horizontalMovement);
    }
    lastPosition = position;
}

// ---------------------------------------------------------------- perception

bool AIMotorController::IsPlayerTarget() const {
    // The player can be targeted through either of two transforms, the body or the lean object.
    // Code that compares with playerTransform alone means the body only.
    const engine::Transform* t = target.get();
    if (!t) return false;
    if (t == playerTransform.get()) return true;
    const FPSRigidBodyWalker* walker = FPSWalker.get();
    return walker && walker->leanObj && t == &walker->leanObj->transform();
}

bool AIMotorController::IsMelee() const { return NPCAttackComponent && NPCAttackComponent->isMeleeAttack; }

int AIMotorController::HitPoints() const {
    // Without a health component the character counts as alive.
    return CharacterDamageComponent ? CharacterDamageComponent->hitPoints : 1;
}

bool AIMotorController::WithinSixSecondsOfHit() const { return engine::time() - attackedTime < 6.0f; }

// target and TargetAIComponent change together, because CanSeeTarget reads a leftover motor as
// belonging to the current target. The eye height is a quarter of the capsule's height, 0.5 for a
// capsule of 2, and keeps its old value when there is no capsule.
void AIMotorController::TargetThePlayer() {
    if (!playerTransform) return;
    target = playerTransform;
    TargetAIComponent = nullptr;
    if (const FPSRigidBodyWalker* walker = FPSWalker.get())
        if (const engine::CapsuleCollider* capsule = walker->capsule.get()) targetEyeHeight = capsule->height() * 0.25f;
}

void AIMotorController::PrepareSightLine() {
    if (!sightBlockedText.empty() && sightBlockedName == object().name()) return;
    sightBlockedName = object().name();
    sightBlockedText = "Sight Blocked of : " + sightBlockedName;
}

void AIMotorController::SightBlockedLine() {
    PrepareSightLine();  // a bot is renamed after its activation
    engine::logError(std::string_view(sightBlockedText));
}

// Leaves its result in targetVisible and sightBlocked, which can differ: a wall in front of a
// ranged NPC clears the first without setting the second. It works in stages: drop a vanished
// target, listen for the player's gunfire, then check range, facing and obstacles. Each early
// return leaves the fields of the later stages as an earlier frame set them.
void AIMotorController::CanSeeTarget() {
    const float now = engine::time();
    if (now - spawnTime < 1.0f) return;

    // A dead target NPC's motor is disabled; an inactive target is gone.
    if ((TargetAIComponent && !TargetAIComponent->enabled()) || (target && !target->object().activeInHierarchy())) {
        StopStrafing();
        target = nullptr;
        TargetAIComponent = nullptr;
        targetVisible = heardTarget = false;
        return;
    }

    engine::Transform& self = transform();
    const engine::Vector3 up = engine::Vector3::up();
    const engine::Vector3 eye = self.position() + up * eyeHeight;
    FPSRigidBodyWalker* walker = FPSWalker.get();
    const engine::CapsuleCollider* capsule = walker ? walker->capsule.get() : nullptr;
    if (capsule && playerTransform && (factionNum != 1 || playerAttacked)) {
        const engine::Transform& player = *playerTransform;
        const float chest = capsule->height() * 0.25f;
        const float d = engine::Vector3::distance(eye, player.position() + player.up() * chest);
        const engine::Transform* lean = walker->leanObj ? &walker->leanObj->transform() : nullptr;
        const bool onLean = lean && target.get() == lean;
        // Gunfire
        WeaponBehavior* weapon = PlayerWeaponsComponent ? PlayerWeaponsComponent->CurrentWeaponBehaviorComponent.get() : nullptr;
        // A target other than the player rules out listening, so gunfire does not pull the NPC
        // away from a fight with another NPC. Once heardPlayer is set, further shots are not
        // evaluated here.
        if (PlayerWeaponsComponent && !heardPlayer && !huntPlayer && d < listenRange && (!target || IsPlayerTarget()) &&
            !sightBlocked && weapon) {
            WeaponBehaviorComponent = weapon;
            if (now - weapon->shootStartTime < 2.0f && !firesSilently(*weapon)) {
                if (onLean) {
                    targetEyeHeight = 0.0f;
                    pursueTarget = true;
                } else {
                    TargetThePlayer();
                }
                // For the next six seconds the running timeout switches off the facing test below,
                // so a player heard from behind can be seen. The return leaves the sight test
                // itself to the next frame.
                timeout = now + 6.0f;
                heardPlayer = true;
                return;
            }
        }
        if (huntPlayer) TargetThePlayer();
        if (d < 2.0f && d < attackRangeAmt && onLean) TargetThePlayer();
    }

    if (!IsPlayerTarget() && (!target || !(TargetAIComponent && TargetAIComponent->enabled()))) {
        targetVisible = false;
        sightBlocked = true;
        return;
    }

    const engine::Transform& aim = *target;
    targetPos = aim.position() + aim.up() * targetEyeHeight;
    targetDistance = engine::Vector3::distance(eye, targetPos);
    targetDirection = targetDistance < 1e-5f ? engine::Vector3::zero() : (targetPos - eye) / targetDistance;
    if (targetDistance > 2.0f * attackRangeAmt) {
        sightBlocked = true;
        targetVisible = false;
        return;
    }

    engine::QueryOptions sight;
    sight.mask = searchMask;
    sight.triggers = engine::TriggerOption::Ignore;
    hitCount = engine::Physics::castRayAll(eye, targetDirection, hits.data(), hitCapacity, targetDistance, sight);
    sightBlocked = false;

    if (!huntPlayer && timeout <= now && !WithinSixSecondsOfHit() && target.get() == playerTransform.get() &&
        !heardPlayer) {
        // -0.45 is the cosine of about 117 degrees, so the player goes unseen within about 63
        // degrees of straight behind. Hunting, a recent hit, heard gunfire or a running timeout
        // each skip this test.
        if (engine::Vector3::dot(targetDirection, self.forward()) < -0.45f) {
            sightBlocked = true;
            playerIsBehind = true;
            targetVisible = false;
            SightBlockedLine();
            return;
        }
        playerIsBehind = false;
    }

    bool blocked = false;
    if (IsMelee()) {
        const engine::Collider* leanCollider = walker ? walker->leanCol.get() : nullptr;
        // The walk takes the hits as lying in order from the eye outwards: meeting the target
        // first means a clear way, meeting something else first blocks it. The NPC's own colliders
        // are passed over, and an empty list counts as clear.
        for (int i = 0; i < hitCount && !blocked; ++i) {
            const engine::Hit& hit = hits[static_cast<size_t>(i)];
            const engine::Transform* t = hit.transform.get();
            if (!t) continue;
            // While the player has not been marked as attacked, a companion treats the player's
            // body and lean colliders as an obstacle, so it gets no clear line through the player.
            if (factionNum == 1 && !playerAttacked && hit.collider &&
                (hit.collider.get() == capsule || hit.collider.get() == leanCollider)) {
                blocked = true;
            } else if (inHierarchy(*t, aim)) {
                attackHit = hit;
                break;
            } else if (!inHierarchy(*t, self)) {
                blocked = true;
            }
        }
        if (blocked) {
            sightBlocked = true;
            SightBlockedLine();
        }
    } else {
        engine::QueryOptions walls;
        walls.mask = sightDetectionLayer;
        walls.triggers = engine::TriggerOption::Ignore;
        if (const engine::Transform* spine = SpineboneTransform.get()) {
            const engine::Vector3 from = spine->position();
            const engine::Vector3 towards = aim.position() - from;
            const float length = engine::Vector3::distance(from, aim.position() + up * 1.2f);
            blocked = towards.magnitude() > 1e-5f &&
                      engine::Physics::castRay(from, towards.normalized(), length, walls);
        } else {
            blocked = engine::Physics::castSegment(self.position() + up * 1.0f, aim.position(), walls);
        }
        // A wall hides the target from a ranged NPC without marking its sight blocked, so gunfire
        // behind the wall is still heard.
    }

    if (!blocked) {
        pursueTarget = walker && walker->leanObj && target.get() == &walker->leanObj->transform();
        targetVisible = true;
        return;
    }
    // A hidden NPC gives itself away while its attackTime is still ahead of now and it stands
    // within listenRange. It stays invisible, but the timeout then runs for six more seconds.
    if (TargetAIComponent && !huntPlayer && TargetAIComponent->attackTime > now &&
        engine::Vector3::distance(self.position(), aim.position()) < listenRange) {
        timeout = now + 6.0f;
        heardTarget = true;
    }
    targetVisible = false;
}

// ---------------------------------------------------------------- movement primitives

void AIMotorController::TravelToPoint(engine::Vector3 point) {
    // Movement is refused in the middle of an attack. The caller has to set speedAmt beforehand,
    // since it becomes both the agent's speed and the input for the animation state.
    if (!attackFinished || !object().activeInHierarchy()) return;
    engine::NavAgent* nav = agent.get();
    if (!nav || !nav->isActiveAndEnabled() || !nav->onMesh()) return;
    // The same destination is not planned again while the agent heads there.
    if (!(nav->hasRoute() || nav->planning()) || (nav->destination() - point).sqrMagnitude() > 1e-6f) nav->goTo(point);
    nav->stopped = false;
    nav->speed = speedAmt;
    SetSpeed(speedAmt);
    nav->updateRotation = true;
}

// The argument is ignored: the NPC runs to where the target is now. IsPlayerTarget is false for a
// null target, so past the validity check below target can be read.
void AIMotorController::SearchTarget(engine::Vector3) {
    if (!attackFinished) return;
    if (!IsPlayerTarget() && !(target && TargetAIComponent && TargetAIComponent->enabled())) {
        timeout = 0.0f;
        damaged = false;
        return;
    }
    if (huntPlayer) return;
    speedAmt = runSpeed;
    TravelToPoint(target->position());
}

void AIMotorController::SetAnimState(int state) {
    if (engine::Animator* animator = AnimatorComponent.get()) animator->set(animState, state);
}

// Turns a speed into AnimState. With walkSpeed at 5, a speed of 6 gives 2 and a speed of 5 gives
// 1. Zero gives 0 only once the attack has finished and attackTime has passed, so standing still
// does not replace the state of a running attack.
void AIMotorController::SetSpeed(float speed) {
    if (speed > walkSpeed)
        SetAnimState(2);
    else if (speed > 0.0f)
        SetAnimState(1);
    else if (attackFinished && attackTime <= engine::time())
        SetAnimState(0);
}

void AIMotorController::StopStrafing() {
    isStrafing = isCrouching = false;
    if (engine::NavAgent* nav = agent.get()) {
        nav->updateRotation = true;
        if (nav->isActiveAndEnabled()) nav->stopped = true;
    }
    stopRoutine("StrafeAroundPlayer");
}

// Starts nothing itself. The point becomes the new startPosition, and orderedMove takes the value
// of run, so a call with false moves that position without ordering a move.
void AIMotorController::GoToPosition(engine::Vector3 point, bool run) {
    startPosition = point;
    orderedMove = run;
    cancelRotate = true;
}

void AIMotorController::HuntTargetEnemy() {
    if (factionNum != 1 || !customTargetForHunt) return;
    startPosition = customTargetForHunt->position();
    orderedMove = true;
    cancelRotate = true;
}

void AIMotorController::HideIntroDisplay(bool show) {
    if (IntroDisplay) IntroDisplay->setActive(show);
}

void AIMotorController::CollectTokenHeadHunt(engine::Vector3 point) {
    if (curWayPoint) curWayPoint->setPosition(point);
}

// Makes animInit true from the first call until the second. That one finds it set and clears it,
// and animInitialized keeps it clear on later calls.
void AIMotorController::InitializeAnim() {
    if (!animInit && !animInitialized)
        animInit = animInitialized = true;
    else
        animInit = false;
}

float AIMotorController::GetAnimationPlayTime(const engine::Animator* animator, const char* name) {
    return animator ? animator->clipLength(name) : 0.0f;
}

// ---------------------------------------------------------------- companion

void AIMotorController::PlayVoice(const engine::AudioClip& clip, float volume, float blend) {
    engine::AudioSource* voice = vocalFx.get();
    if (!voice || !clip) return;
    voice->clip = clip;
    if (volume >= 0.0f) voice->setVolume(volume);
    voice->setPitch(engine::Random::range(0.94f, 1.0f));
    voice->spatialBlend = blend;
    voice->play();
}

void AIMotorController::CommandNPC() {
    const float now = engine::time();
    // A use within 0.5 s of the last full command still toggles and can still speak; it only skips
    // cancelling the orders and turning to the player.
    if (now - commandedTime > 0.5f) {
        orderedMove = cancelRotate = false;
        commandedTime = now;
        if (attackFinished && !turning && playerTransform)
            StartTurn(false, playerTransform->position(), 10.0f, 2.0f, false);
    }
    const bool jokeOn = jokeFx && now - jokePlaying <= jokeFx.length();
    // Toggle: a follower stays where it stands, anyone else follows.
    const engine::AudioClip& first = followPlayer ? stayFx1 : followFx1;
    const engine::AudioClip& second = followPlayer ? stayFx2 : followFx2;
    // While a joke runs the line is left out, but the toggle below still happens. The clip is
    // drawn before PlayVoice draws the pitch, and a seeded run depends on that order.
    if ((first || second) && !jokeOn) PlayVoice(engine::Random::value() > 0.5f ? first : second, -1.0f, 1.0f);
    if (followPlayer) {
        startPosition = transform().position();
        followPlayer = false;
    } else {
        followPlayer = true;
    }
    if (!jokeFx) return;
    // Counts uses that follow each other within 0.5 s. Starting from 0, gaps of 0.4, 0.4 and 0.6 s
    // give 1, 2 and then 0 again.
    jokeCount = now - talkedTime <= 0.5f ? jokeCount + 1 : 0;
    talkedTime = now;
    if (jokeCount > jokeActivate) {
        const bool other = jokeFx2 && engine::Random::value() <= 0.5f;
        PlayVoice(other ? jokeFx2 : jokeFx, -1.0f, 1.0f);
        jokePlaying = now;
        jokeCount = 0;
    }
}

// ---------------------------------------------------------------- stuck check

void AIMotorController::LookForNPCIfItGetsStuck() {
    if (!IsMelee() || activateOnStart) return;
    const engine::NavAgent* nav = agent.get();
    const float speed = nav ? nav->velocity().magnitude() : 0.0f;
    if (speed > 0.1f || standWatch || behaviorSpawned) return;
    if (engine::Animator* animator = AnimatorComponent.get())
        for (int layer : {7, 8, 9}) animator->setLayerWeight(layer, 0.0f);
    // The layers above are cleared for a dead NPC too; only the start needs hit points. The
    // delayed call can arrive while the character is switched off, so its activity is checked here
    // as well.
    if (object().activeInHierarchy() && HitPoints() > 0) startRoutine("SpawnNPC");
}

// ---------------------------------------------------------------- patrol points

// Forwards to the last point, then backwards to the first, and so on; -1 for no point at all.
int AIMotorController::NextIndex(int index, int count) {
    if (count <= 0) return -1;
    if (count == 1) return 0;
    const int i = std::clamp(index, 0, count - 1);
    if (closLoop) return (i + 1) % count;
    // Going backwards from 0 turns round and returns 1, which exists because a count of 1 was
    // answered above. Three points give 0, 1, 2, 1, 0, 1. The direction is a member, so both
    // PickNextWaypoint overloads share it.
    if (countBackwards) {
        if (i > 0) return i - 1;
        countBackwards = false;
        return 1;
    }
    if (i < count - 1) return i + 1;
    countBackwards = true;
    return i - 1;
}

engine::Ref<engine::Transform> AIMotorController::PickNextWaypoint(engine::Ref<engine::Transform>, int index) {
    if (!waypointGroup) return {};
    const std::vector<engine::Ref<engine::Transform>>& points = waypointGroup->Points();
    const int next = NextIndex(index, static_cast<int>(points.size()));
    return next < 0 ? engine::Ref<engine::Transform>{} : points[static_cast<size_t>(next)];
}

engine::Vector3 AIMotorController::PickNextWaypoint(int index) {
    const int next = NextIndex(index, static_cast<int>(WanderWayPointGroup.size()));
    return next < 0 ? engine::Vector3{} : WanderWayPointGroup[static_cast<size_t>(next)];
}

int AIMotorController::IndexOf(engine::Vector3 point) const {
    // Points match within a distance of 0.00001, which absorbs rounding. A point that is not in
    // the list yields 0, so the walk goes on as if from the first one.
    for (size_t i = 0; i < WanderWayPointGroup.size(); ++i)
        if ((WanderWayPointGroup[i] - point).sqrMagnitude() < 1e-10f) return static_cast<int>(i);
    return 0;
}

// ---------------------------------------------------------------- wander regions

namespace {

bool anyLive(const std::vector<engine::Ref<WanderRegion>>& regions) {
    return std::any_of(regions.begin(), regions.end(), [](const engine::Ref<WanderRegion>& r) { return bool(r); });
}

}  // namespace

void AIMotorController::PopulateRegion() { TempWanderRegion.assign(WanderRegions.begin(), WanderRegions.end()); }

// TempWanderRegion holds the regions not yet used in this round. It is refilled from WanderRegions
// once no live one is left, so with the nearest-region choice the NPC gets through the list before
// it repeats a region.
void AIMotorController::UpdateRegion() {
    if (!anyLive(TempWanderRegion)) PopulateRegion();
    currentWanderRegion = GetClosestWanderRegion();
    if (!currentWanderRegion) return;
    currentWanderRegion->GenerateWaypoints(WanderWayPointGroup);
    if (!WanderWayPointGroup.empty()) currentWanderPoint = WanderWayPointGroup.front();
    engine::logError("Region Updated");
}

engine::Ref<WanderRegion> AIMotorController::GetClosestWanderRegion() {
    if (TempWanderRegion.empty()) return {};
    if (HuntPlayerRegion) {
        // Without a known player the NPC measures from where it stands.
        const engine::Vector3 from = playerTransform ? playerTransform->position() : transform().position();
        regionsByDistance.clear();
        for (const engine::Ref<WanderRegion>& region : TempWanderRegion)
            if (WanderRegion* r = region.get()) {
                const RegionDistance entry{(r->transform().position() - from).sqrMagnitude(), r};
                // Insertion keeps equal distances in list order.
                auto at = std::upper_bound(regionsByDistance.begin(), regionsByDistance.end(), entry.distance,
                                           [](float d, const RegionDistance& e) { return d < e.distance; });
                regionsByDistance.insert(at, entry);
            }
        if (regionsByDistance.empty()) return {};
        // Picks at random between the two nearest regions, or takes the only one. Nothing is
        // removed from the list on this branch, so the same region can come up again.
        const int nearest = std::min(2, static_cast<int>(regionsByDistance.size()));
        return regionsByDistance[static_cast<size_t>(engine::Random::range(0, nearest))].region;
    }
    const engine::Vector3 from = transform().position();
    auto closest = TempWanderRegion.end();
    float best = 0.0f;
    for (auto it = TempWanderRegion.begin(); it != TempWanderRegion.end(); ++it) {
        if (!*it) continue;
        const float d = ((*it)->transform().position() - from).sqrMagnitude();
        // The end iterator marks that no live region has been met yet, so the initial 0 in best is
        // not compared. On a tie the earlier region stays.
        if (closest == TempWanderRegion.end() || d < best) {
            closest = it;
            best = d;
        }
    }
    if (closest == TempWanderRegion.end()) return {};
    // Copied before the erase, which invalidates the iterator and removes the entry. The removal
    // sends the next UpdateRegion to another region while one is left.
    const engine::Ref<WanderRegion> chosen = *closest;
    TempWanderRegion.erase(closest);
    return chosen;
}
