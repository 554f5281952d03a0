/*
 * Scatters loot around a crate and times the crate's own removal. SpawnCrateItems starts the
 * Scatter routine, which hands one kind at a time to PlaceItem; that reserves a landing point,
 * creates the item as a child of the crate and starts a separate arc routine for it, so several
 * items can be in the air together. The reserved points gather in spawnPositions, which this code
 * never empties, so a second scatter also keeps its distance from the first one's points.
 * Independently of this, the trigger callbacks set a flag that onFrame reads to run or reset the
 * removal timer.
 */
#include "modes/battleroyale/CrateDrop.h"

#include <cmath>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"

ENGINE_METHODS(CrateDrop, SpawnCrateItems)
ENGINE_FIELDS(CrateDrop, itemCount, spawnRadius, minSpawnRadius, minDistanceBetweenItems, spawnOrigin, arcHeight,
              travelTime, delayBetweenSpawns, DestroyTime, mustIncludeItemIndex, currentDestroyTime, playerEnteredToPick)

void CrateDrop::SpawnCrateItems() { startRoutine(Scatter()); }

engine::Routine CrateDrop::Scatter() {
    const int kinds = static_cast<int>(items.size());
    // An index outside the list, such as the default -1, counts as no must-include kind.
    const bool mustInclude = mustIncludeItemIndex >= 0 && mustIncludeItemIndex < kinds;
    if (mustInclude) {
        PlaceItem(mustIncludeItemIndex);
        co_await engine::waitSeconds(delayBetweenSpawns);
    }
    // The redraw loop below would never end if the must-include kind were the only one, and with
    // no kinds at all there is nothing to index. An itemCount of 1 needs no random draw and so
    // passes without an error.
    if (itemCount > 1 && (kinds == 0 || (mustInclude && kinds == 1))) {
        engine::logError(object().path() + ": CrateDrop has no item kind to draw besides the one it must include");
        co_return;
    }
    // Counting starts at 1: an itemCount of 5 gives four random draws here, on top of the
    // must-include item if there was one.
    for (int i = 1; i < itemCount; ++i) {
        int kind = engine::Random::range(0, kinds);
        while (kind == mustIncludeItemIndex) kind = engine::Random::range(0, kinds);
        PlaceItem(kind);
        co_await engine::waitSeconds(delayBetweenSpawns);
    }
}

void CrateDrop::PlaceItem(int kind) {
    const engine::Vector3 point = GenerateValidSpawnPoint();
    // Empty entries are dropped first, so the random index below can only hit a usable template.
    std::vector<engine::SceneObject*> templates;
    for (const auto& item : items[kind].items)
        if (item) templates.push_back(item.get());
    if (templates.empty()) {
        engine::logError(object().path() + ": CrateDrop item kind " + std::to_string(kind) + " has no templates");
        return;
    }
    const engine::SceneObject& chosen = *templates[engine::Random::range(0, static_cast<int>(templates.size()))];
    const engine::Vector3 from = spawnOrigin ? spawnOrigin->position() : transform().position();
    // The crate becomes the parent, which is why items still lying there go when the crate is
    // destroyed.
    engine::Ref<engine::SceneObject> item = engine::create(chosen, from, chosen.transform().rotation(), &transform());
    if (!item) return;
    item->setActive(true);
    // The landing point is raised by 0.2 so that the item comes to rest slightly above the ground.
    startRoutine(MoveObjectInArc(item, point + engine::Vector3::up() * 0.2f, arcHeight, travelTime));
}

bool CrateDrop::Spaced(engine::Vector3 point) const {
    for (const engine::Vector3& given : spawnPositions)
        if ((point - given).magnitude() < minDistanceBetweenItems) return false;
    return true;
}

// Tries up to 100 random points in the ring between minSpawnRadius and spawnRadius, moving each
// onto the navigation mesh if the mesh is within 1 unit. The point returned is also recorded in
// spawnPositions, so each call uses up a place.
engine::Vector3 CrateDrop::GenerateValidSpawnPoint() {
    const engine::Vector3 origin = spawnOrigin ? spawnOrigin->position() : transform().position();
    constexpr int attempts = 100;
    engine::Vector3 candidate = origin;
    bool meshPointRejected = false;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // The spacing is checked after the move onto the mesh, because two distant candidates can
        // be pulled to nearly the same mesh point.
        const float angle = engine::Random::range(0.0f, 2.0f * engine::pi);
        const float radius = engine::Random::range(minSpawnRadius, spawnRadius);
        candidate = origin + engine::Vector3{std::cos(angle), 0.0f, std::sin(angle)} * radius;
        if (auto onMesh = engine::Nav::nearestPoint(candidate, 1.0f)) {
            candidate = onMesh->position;
            if (Spaced(candidate)) {
                spawnPositions.push_back(candidate);
                return candidate;
            }
            meshPointRejected = true;
            continue;
        }
        if (!Spaced(candidate)) continue;
        // Off the mesh, a ray from 5 units above to 5 below the candidate looks for ground. It is
        // skipped once a mesh point was turned down for its spacing, and on the last attempt.
        if (meshPointRejected || attempt == attempts - 1 ||
            engine::Physics::castRay(candidate + engine::Vector3::up() * 5.0f, engine::Vector3::down(), 10.0f)) {
            spawnPositions.push_back(candidate);
            return candidate;
        }
        meshPointRejected = false;
    }
    // Reached when even the last candidate was too close to a given point; it is used all the
    // same, so the caller gets a point in every case.
    spawnPositions.push_back(candidate);
    return candidate;
}

// The reference is taken by value because the routine outlives the call that started it, and it is
// tested again each frame since the item may be gone by then.
engine::Routine CrateDrop::MoveObjectInArc(engine::Ref<engine::SceneObject> obj, engine::Vector3 target, float height,
                                           float duration) {
    if (!obj) co_return;
    const engine::Vector3 start = obj->transform().position();
    float elapsed = 0.0f;
    while (elapsed < duration) {
        if (!obj) co_return;
        const float t = elapsed / duration;
        // A straight line plus half a sine wave: with height 2, the item is 2 units above the line
        // at t = 0.5 and back on it at t = 1.
        obj->transform().setPosition(start + (target - start) * engine::clamp01(t) +
                                     engine::Vector3::up() * (std::sin(t * engine::pi) * height));
        elapsed += engine::frameTime();
        co_await engine::nextFrame();
    }
    // The loop stops before t reaches 1, so the exact end point is set here; a duration of 0 comes
    // straight to this line.
    if (obj) obj->transform().setPosition(target);
}

void CrateDrop::onFrame() {
    if (playerEnteredToPick) {
        currentDestroyTime = 0.0f;
        return;
    }
    // Time also runs before the player's first visit. Each visit sets it back to 0, so leaving
    // starts the full DestroyTime again.
    currentDestroyTime += engine::frameTime();
    if (currentDestroyTime >= DestroyTime) engine::destroy(object());
}

void CrateDrop::onTriggerEnter(engine::Collider& other) {
    if (other.object().compareTag("Player")) playerEnteredToPick = true;
}

void CrateDrop::onTriggerExit(engine::Collider& other) {
    if (other.object().compareTag("Player")) playerEnteredToPick = false;
}
