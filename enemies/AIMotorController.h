#pragma once
// The motor of a first-person enemy: the link its body parts follow to the enemy's health, its
// side and registration with the scene's NPC registry, the target fields the registry's query
// writes, the companion's follow command and move orders, and the choice of the next patrol point
// along a path or through the points generated in its wander regions.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/math/vector3.h"

class AIDamageComponent;
class MWaypointGroup;
class NPCRegistry;
class WanderRegion;
namespace engine {
class AudioSource;
class SceneObject;
}

class AIMotorController : public engine::Behaviour {
    ENGINE_COMPONENT(AIMotorController, engine::Behaviour)

public:
    // Registration, called by name 0.25 s after every activation: the registry's list of live
    // characters (once) and the side list.
    void AddToRegistry();
    // A new side (for scene events): the target is dropped; the registry's lists stay as they are.
    void ChangeFaction(int side);

    // The player's use action on a companion: follow, or stay where it stands.
    void CommandNPC();
    // An order to walk (or run) to `point`; the behaviour routines pick it up on their next pass.
    void GoToPosition(engine::Vector3 point, bool run);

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

    engine::Ref<AIDamageComponent> CharacterDamageComponent;
    engine::Ref<engine::Transform> myTransform;  // own transform, taken at activation
    engine::Ref<NPCRegistry> NPCRegistryComponent;
    engine::Ref<engine::SceneObject> NPCMgrObj;  // the registry's object, taken at start

    // Side and senses
    int factionNum = 1;          // 1: the player's side, 2: hunts the player, others: sides of their own
    bool huntPlayer = false;     // always targets the player
    bool heardPlayer = false;    // the player's gunfire was heard
    float attackRange = 30.0f;   // m: notices and engages within this
    float eyeHeight = 0.4f;      // m above the pivot; also where other characters aim at it
    float sneakRangeMod = 0.4f;  // factor on the range at which a crouching player is noticed (x 0.75 prone)

    // Target, written by the registry's query
    engine::Ref<engine::Transform> target;
    engine::Ref<AIMotorController> TargetAIComponent;  // the target's motor when it is a character
    float targetEyeHeight = 0.0f;
    engine::Vector3 lastVisibleTargetPosition;

    // Companion
    bool followOnUse = false;    // a companion that answers the use action
    bool followPlayer = false;
    bool leadPlayer = false;     // walks ahead of the player: never sent elsewhere
    bool orderedMove = false;
    bool cancelRotate = false;
    bool playerIsBehind = false; // the player stands behind it (a backstab is possible)
    float commandedTime = -10.0f;
    engine::Vector3 startPosition;
    // Voice
    engine::AudioClip moveToFx1, moveToFx2;  // "moving there" lines of a companion
    engine::Ref<engine::AudioSource> vocalFx;

    // Patrol path
    engine::Ref<MWaypointGroup> waypointGroup;
    engine::Ref<engine::Transform> curWayPoint;
    bool closLoop = false;        // after the last point comes the first
    bool countBackwards = false;  // walking the path back towards its first point
    // Wander regions
    bool UseWanderRegions = false;
    std::vector<engine::Ref<WanderRegion>> WanderRegions;
    std::vector<engine::Ref<WanderRegion>> TempWanderRegion;  // regions not visited since the last refill
    engine::Ref<WanderRegion> currentWanderRegion;
    std::vector<engine::Vector3> WanderWayPointGroup;  // the current region's points, in generation order
    engine::Vector3 currentWanderPoint;
    bool HuntPlayerRegion = false;  // choose regions near the player instead of near the NPC
    engine::Ref<engine::Transform> playerTransform;

protected:
    void onEnable() override;
    void onStart() override;

private:
    void AddToSideList();
    int NextIndex(int index, int count);

    // Regions ordered by their distance from the player (hunt mode); kept to reuse its storage.
    struct RegionDistance {
        float distance;
        WanderRegion* region;
    };
    std::vector<RegionDistance> regionsByDistance;
};
