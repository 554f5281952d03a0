#pragma once
// The motor of a first-person enemy, companion or bot: its side and registration with the scene's
// NPC registry, movement on the navigation mesh, animation parameters and layer blending, the
// senses (sight, the player's gunfire, a firing target NPC), the behaviour routines (start, stand
// watch, patrol, follow the player, head-hunt token search and the engagement loop), the
// companion's follow command and voice lines, and the choice of the next patrol point along a
// path or through the points generated in its wander regions.
#include <array>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/tags.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics.h"

class AIAttackBrainController;
class AIDamageComponent;
class FPSRigidBodyWalker;
class MWaypointGroup;
class NPCRegistry;
class NPCSpawner;
class PlayerWeapons;
class WanderRegion;
class WeaponBehavior;
namespace engine {
class Animator;
class AudioSource;
class NavAgent;
class SceneObject;
}  // namespace engine

enum class StrafeMode { Walk = 0, Run = 1 };

class AIMotorController : public engine::Behaviour {
    ENGINE_COMPONENT(AIMotorController, engine::Behaviour)

public:
    // Registration, called by name 0.25 s after every activation: the registry's list of live
    // characters (once) and the side list.
    void AddToRegistry();
    // A new side (for scene events): the target is dropped; the registry's lists stay as they are.
    void ChangeFaction(int side);
    // Drops the target and the stance and stops every routine of the motor.
    void ResetMe();

    // Behaviour routines, published by name so that spawners, launchers and pools start them on the
    // motor (and `ResetMe`, deactivation and death end them).
    engine::Routine SpawnNPC();
    engine::Routine StandWatch();
    engine::Routine Patrol();
    engine::Routine LookForClosestAvailableTokens();
    engine::Routine AttackTarget();
    // The burst: stance, the brain's fire, reload, roar and, by chance, flight.
    engine::Routine Shoot();
    // Strafes to `strafePoint` facing the target, every frame until stopped by name.
    engine::Routine StrafeAroundPlayer();
    // Turn towards `point` (or the target when attacking) by `speed` x frame time, yaw only, for
    // at most `limit` s; restarted by name through StartTurn.
    engine::Routine RotateTowards(engine::Vector3 point, float speed, float limit, bool attacking);
    engine::Routine RotateTowardsSimple(engine::Vector3 point, float speed, float limit, bool attacking);
    // Flight along the wander points or the shuffled path, then the return as a hunter.
    engine::Routine ActivateFleeBehavior();
    void ReAttackTarget();
    // A reachable mesh point within `radius` of `centre` (60 tries), else the current patrol point.
    engine::Vector3 FindStrafePoint(engine::Vector3 centre, float radius);
    // Called by name 8 s after activation: starts a melee NPC that its launcher left standing.
    void LookForNPCIfItGetsStuck();

    // Perception, every frame (and from the stand-watch routine).
    void CanSeeTarget();

    // Movement primitives.
    void TravelToPoint(engine::Vector3 point);
    void SearchTarget(engine::Vector3 point);  // the point is not used
    void SetSpeed(float speed);
    void StopStrafing();
    void HuntTargetEnemy();

    // The player's use action on a companion: follow, or stay where it stands.
    void CommandNPC();
    // An order to walk (or run) to `point`; the behaviour routines pick it up on their next pass.
    void GoToPosition(engine::Vector3 point, bool run);
    void HideIntroDisplay(bool show);
    // Moves the current patrol point to `point` (nothing in wander or watch mode).
    void CollectTokenHeadHunt(engine::Vector3 point);

    // One frame's wait instead of a routine's period, once in the NPC's life.
    void InitializeAnim();
    // Length of the first clip of `animator`'s controller named `name`; 0 when none.
    static float GetAnimationPlayTime(const engine::Animator* animator, const char* name);
    // Animation-event receivers of the reload clip; they do nothing.
    void ReloadSFX() {}
    void UnloadSFX() {}
    void ReshaftSFX() {}

    // Patrol: the point after `index`, back and forth along the path (round it with `closLoop`).
    // Indexes outside the list are clamped; none for an empty or missing path. The transform
    // argument is not used. The vector form walks `WanderWayPointGroup` the same way (zero when empty).
    engine::Ref<engine::Transform> PickNextWaypoint(engine::Ref<engine::Transform> current, int index);
    engine::Vector3 PickNextWaypoint(int index);
    // The first index of `point` in `WanderWayPointGroup`; 0 when it is not there.
    int IndexOf(engine::Vector3 point) const;

    // Wander regions: refills the regions still to visit; chooses the next region and generates its points.
    void PopulateRegion();
    void UpdateRegion();
    // The region nearest the NPC, taken off the regions to visit; with `HuntPlayerRegion`, one of
    // the two nearest the player, left on the list. None when no region is left.
    engine::Ref<WanderRegion> GetClosestWanderRegion();

    // ---- Configuration (designer data; spawners set some before activation)
    int factionNum = 1;            // 1: the player's side, 2: hunts the player, others: sides of their own
    bool huntPlayer = false;       // always targets the player
    bool activateOnStart = true;   // starts its behaviour at activation, else its spawner does
    bool standWatch = false;       // holds its start position instead of patrolling
    bool patrolOnce = false;       // stops at the last point of its path
    bool walkOnPatrol = true;      // walks (else runs) between patrol points
    bool closLoop = false;         // after the last point comes the first
    engine::Ref<MWaypointGroup> waypointGroup;
    int firstWaypoint = 1;         // 1-based
    bool UseWanderRegions = false;
    std::vector<engine::Ref<WanderRegion>> WanderRegions;
    bool HuntPlayerRegion = false;  // choose regions near the player instead of near the NPC
    float pickNextDestDist = 2.5f;  // m: arrival at points, the start position and the player
    engine::Ref<engine::Transform> customTargetForHunt;  // where a companion walks at start
    bool followOnUse = false;       // a companion that answers the use action
    bool followPlayer = false;
    bool leadPlayer = false;        // walks ahead of the player: never sent elsewhere
    bool IsTokenCollector = false;
    float TokenCollectionRadius = 20.0f;
    engine::LayerMask TokenLayer;
    engine::Ref<engine::SceneObject> IntroDisplay;  // pose shown during a bot-match intro
    bool isSniperEnemy = false;     // fires without facing and without line of sight
    float eyeHeight = 0.4f;         // m above the pivot; also where other characters aim at it
    float listenRange = 30.0f;
    float attackRange = 30.0f;      // m: notices and engages within this
    float shootRange = 15.0f;
    float shootAngle = 3.0f;        // degrees
    float sneakRangeMod = 0.4f;     // factor on the range at which a crouching player is noticed (x 0.75 prone)
    engine::LayerMask sightDetectionLayer;  // blocks a ranged NPC's sight
    engine::LayerMask searchMask;           // layers of the all-hits sight ray
    engine::Ref<engine::Transform> SpineboneTransform;  // origin of a ranged NPC's sight ray
    float runSpeed = 6.0f, walkSpeed = 1.0f;
    float runAnimSpeed = 1.0f;
    engine::Ref<engine::Transform> objectWithAnims;  // defaults to the NPC itself
    float delayShootTime = 0.35f;
    float shotDuration = 0.0f;
    float reloadChance = 1.0f, reloadTime = 2.0f;
    int attackVariants = 2;  // melee animations + 1
    bool useStrafing = true, strafeAroundTarget = false;
    float strafeRadius = 0.0f;
    float strafeChance = 1.0f, strafeRunChance = 1.0f, crouchChance = 1.0f;
    float strafeWalkSpeed = 2.0f, strafeRunSpeed = 4.0f;
    int walkStrafelayerIndex = 2, runStrafelayerIndex = 3;
    float fleeChance = 0.0f, minFleeTime = 10.0f, maxFleeTime = 15.0f;
    bool huntPlayerOnFleeBack = true;
    bool canTaunt = false;
    float tauntChanceAlert = 0.0f;
    std::vector<engine::AudioClip> tauntsAlertsSFX;  // roars
    std::vector<engine::AudioClip> tauntSnds;
    float tauntDelay = 2.0f, tauntChance = 0.5f, tauntVol = 0.7f;
    std::vector<engine::AudioClip> alertSnds;
    float alertVol = 0.7f;
    bool cancelAttackTaunt = false;
    float spatialBlend = 1.0f, maxSpatialRange = 60.0f;
    float vocalVol = 0.7f;
    engine::AudioClip stayFx1, stayFx2, followFx1, followFx2, moveToFx1, moveToFx2, jokeFx, jokeFx2;
    int jokeActivate = 33;
    float footStepVol = 0.5f;
    bool ignoreFriendlyFire = false;
    bool drawDebugGizmos = false;

    // ---- Links
    engine::Ref<engine::Transform> myTransform;  // own transform, taken at activation
    engine::Ref<engine::NavAgent> agent;
    engine::Ref<engine::Animator> AnimatorComponent;
    std::vector<engine::Ref<engine::Collider>> colliders;  // every collider in the NPC's hierarchy
    engine::Ref<AIAttackBrainController> NPCAttackComponent;
    engine::Ref<AIDamageComponent> CharacterDamageComponent;
    engine::Ref<NPCRegistry> NPCRegistryComponent;
    engine::Ref<engine::SceneObject> NPCMgrObj;  // the registry's object, taken at start
    engine::Ref<engine::SceneObject> playerObj;
    engine::Ref<engine::Transform> playerTransform;
    engine::Ref<FPSRigidBodyWalker> FPSWalker;
    engine::Ref<PlayerWeapons> PlayerWeaponsComponent;
    engine::Ref<WeaponBehavior> WeaponBehaviorComponent;  // the weapon the last gunfire sense saw
    engine::Ref<engine::AudioSource> vocalFx, footstepsFx;

    // ---- Target and senses
    engine::Ref<engine::Transform> target;
    engine::Ref<AIMotorController> TargetAIComponent;  // the target's motor when it is a character
    float targetEyeHeight = 0.0f;
    bool targetVisible = false, sightBlocked = false;
    bool playerIsBehind = false;  // the player stands behind it (a backstab is possible)
    engine::Vector3 targetPos, targetDirection;
    float targetDistance = 0.0f;
    engine::Vector3 lastVisibleTargetPosition;
    bool pursueTarget = false;  // the target is the player's lean object
    bool heardPlayer = false, heardTarget = false;
    float timeout = 0.0f;       // a lost target is pursued until then
    bool playerAttacked = false, damaged = false;
    float attackedTime = -16.0f;  // the last hit
    float attackRangeAmt = 30.0f;
    float defaultAttackRange = 30.0f, defaultListenRange = 30.0f, defaultRunSpeed = 6.0f, defaultWalkSpeed = 1.0f;

    // ---- Behaviour and attack state
    bool behaviorSpawned = false;
    float spawnTime = 0.0f;  // the behaviour started on the mesh
    bool attackFinished = true;  // no shot or swing in progress
    float attackTime = 0.0f;     // counts as firing until then
    bool inAttackMode = false, turning = false, cancelRotate = false;
    bool isStrafing = false, isCrouching = false, isReloading = false;
    StrafeMode strafeMode = StrafeMode::Walk;
    engine::Vector3 strafePoint, strafeTargetPosition;
    bool orderedMove = false;
    engine::Vector3 startPosition;
    float speedAmt = 0.0f, lastRunTime = 0.0f;

    // ---- Patrol progress
    engine::Ref<engine::Transform> curWayPoint;
    engine::Vector3 currentWanderPoint;
    bool countBackwards = false;  // walking the path back towards its first point
    engine::Ref<WanderRegion> currentWanderRegion;
    std::vector<engine::Vector3> WanderWayPointGroup;  // the current region's points, in generation order
    std::vector<engine::Ref<WanderRegion>> TempWanderRegion;  // regions not visited since the last refill

    // ---- Tokens, spawner, lead triggers
    engine::Ref<engine::SceneObject> ClosestToken;
    static constexpr int tokenCapacity = 16;
    std::array<engine::Collider*, tokenCapacity> closestTokens{};  // the last search's colliders
    int closestTokenCount = 0;
    bool spawned = false;  // created by a spawner
    engine::Ref<NPCSpawner> NPCSpawnerComponent;
    bool followed = false;  // a lead trigger moves this companion

    // ---- Voice timing
    float lastTauntTime = 0.0f;
    bool alertTaunt = false;
    float commandedTime = -10.0f, talkedTime = 0.0f;
    int jokeCount = 0;
    float jokePlaying = 0.0f;
    bool collisionState = false;  // collisions with the player's capsule are switched off
    bool animInit = false, animInitialized = false;

    // ---- Animation blending
    float currentStrafingWeight = 0.0f, currentCrouchingWeight = 0.0f, currentShootLayerWeight = 0.0f;
    int StrafeLayer = 2;
    engine::Vector3 lastPosition, strafeMovementVector, direction;
    float verticalMovement = 0.0f, horizontalMovement = 0.0f;

    // ---- The last sight ray
    static constexpr int hitCapacity = 16;
    std::array<engine::Hit, hitCapacity> hits{};
    int hitCount = 0;
    engine::Hit attackHit;  // the hit on the target found by a melee NPC's sight

protected:
    void onEnable() override;
    void onStart() override;
    void onFrame() override;
    void onDisable() override;

private:
    void AddToSideList();
    int NextIndex(int index, int count);
    // Behaviour helpers shared by the routines.
    void EffectiveRange();
    void IgnorePlayerCollisions();
    bool EngageTest() const;
    bool FollowStep(bool initializeAnim);  // true when it stopped by the player
    void StopMoving();
    bool IsPlayerTarget() const;  // the player or his lean object
    bool TargetGone() const;      // a target whose object (or whose motor's object) is inactive or dead
    bool IsMelee() const;
    int HitPoints() const;
    void SetAnimState(int state);
    void TargetThePlayer();
    // Plays `clip` on the voice source at a random pitch; a negative volume keeps the source's.
    // Sets up the voice source and plays a random one of `clips` at the NPC (taunts and alerts).
    void Taunt(const std::vector<engine::AudioClip>& clips, float volume, float voiceBlend);
    void PlayVoice(const engine::AudioClip& clip, float volume, float blend);
    void DebugLine(const char* text) const;
    void DebugError(const char* text) const;
    void SetUpAudio(engine::AudioSource& source, float volume);
    void FindLinks(bool report);
    // One error line per activation for a missing link.
    enum class MissingLink { Hub, Camera, Player, Capsule, Inventory, Animator, Agent };
    void ReportMissing(MissingLink which, const char* link);
    bool WithinSixSecondsOfHit() const;
    void StartTurn(bool simple, engine::Vector3 point, float speed, float limit, bool attacking);
    bool TurnStep(engine::Vector3 point, float speed, bool attacking);
    // What a flight takes away, put back when the character is switched off while fleeing.
    struct FleeSaved {
        float attackRange = 0.0f, listenRange = 0.0f;
        bool huntPlayer = false, walkOnPatrol = false, standWatch = false;
    };
    FleeSaved fleeSaved;
    bool fleeing = false;
    void PrepareSightLine();
    void SightBlockedLine();

    // Regions ordered by their distance from the player (hunt mode); kept to reuse its storage.
    struct RegionDistance {
        float distance;
        WanderRegion* region;
    };
    std::vector<RegionDistance> regionsByDistance;
    // The sight line's text, kept per NPC and remade only when the name changes.
    std::string sightBlockedText;
    std::string sightBlockedName;
    std::vector<engine::Collider*> colliderScratch;  // reused by every activation
    uint32_t reportedLinks = 0;
    bool linksPending = false;   // enabled before the player and the hub: looked up again at start  // links already reported this activation
    bool audioAdded = false;     // the two sources of the first activation
};
