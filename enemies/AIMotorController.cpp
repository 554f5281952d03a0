#include "enemies/AIMotorController.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/scene_object.h"
#include "enemies/MWaypointGroup.h"
#include "enemies/NPCRegistry.h"
#include "enemies/WanderRegion.h"

ENGINE_METHODS(AIMotorController, AddToRegistry, ChangeFaction, CommandNPC, PopulateRegion, UpdateRegion)
ENGINE_FIELDS(AIMotorController, CharacterDamageComponent, myTransform, NPCRegistryComponent, NPCMgrObj, factionNum,
              huntPlayer, heardPlayer, attackRange, eyeHeight, sneakRangeMod, target, TargetAIComponent,
              targetEyeHeight, lastVisibleTargetPosition, followOnUse, followPlayer, leadPlayer, vocalFx,
              waypointGroup, curWayPoint, closLoop, countBackwards, UseWanderRegions, WanderRegions, TempWanderRegion,
              currentWanderRegion, currentWanderPoint, HuntPlayerRegion, playerTransform)

// ---------------------------------------------------------------- registration

// Every activation: the side list at once, the registry's list of live characters a moment later.
// The delayed call also runs when the character was switched off meanwhile.
void AIMotorController::onEnable() {
    if (!NPCRegistryComponent) NPCRegistryComponent = NPCRegistry::instance.get();
    AddToSideList();
    callLater("AddToRegistry", 0.25f);
    myTransform = transform();
}

void AIMotorController::onStart() {
    NPCRegistry* registry = NPCRegistry::instance ? NPCRegistry::instance.get() : NPCRegistryComponent.get();
    if (registry) NPCMgrObj = registry->object();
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

void AIMotorController::GoToPosition(engine::Vector3 point, bool run) {
    startPosition = point;
    orderedMove = run;
    cancelRotate = true;
}

void AIMotorController::CommandNPC() {
    const float now = engine::time();
    if (now - commandedTime > 0.5f) {
        orderedMove = cancelRotate = false;
        commandedTime = now;
    }
    // Toggle: a follower stays where it stands, anyone else follows.
    if (followPlayer) {
        startPosition = transform().position();
        followPlayer = false;
    } else {
        followPlayer = true;
    }
}

// ---------------------------------------------------------------- patrol points

// Forwards to the last point, then backwards to the first, and so on; -1 for no point at all.
int AIMotorController::NextIndex(int index, int count) {
    if (count <= 0) return -1;
    if (count == 1) return 0;
    const int i = std::clamp(index, 0, count - 1);
    if (closLoop) return (i + 1) % count;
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
        const int nearest = std::min(2, static_cast<int>(regionsByDistance.size()));
        return regionsByDistance[static_cast<size_t>(engine::Random::range(0, nearest))].region;
    }
    const engine::Vector3 from = transform().position();
    auto closest = TempWanderRegion.end();
    float best = 0.0f;
    for (auto it = TempWanderRegion.begin(); it != TempWanderRegion.end(); ++it) {
        if (!*it) continue;
        const float d = ((*it)->transform().position() - from).sqrMagnitude();
        if (closest == TempWanderRegion.end() || d < best) {
            closest = it;
            best = d;
        }
    }
    if (closest == TempWanderRegion.end()) return {};
    const engine::Ref<WanderRegion> chosen = *closest;
    TempWanderRegion.erase(closest);
    return chosen;
}
