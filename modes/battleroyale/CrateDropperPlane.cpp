/*
 * Launches supply planes on a fixed rhythm and lets each one fly its own course. Schedule calls
 * SpawnPlane for as long as the dropper's routine runs; SpawnPlane takes a start point from
 * PickSpawnPoint, creates the plane and adds a PlaneController to it. Initialize copies the
 * dropper's numbers into that controller, so changing them later affects only planes still to
 * come. From then on the controller moves the plane every frame while its own routine handles the
 * crate and the plane's end.
 */
#include "modes/battleroyale/CrateDropperPlane.h"

#include <algorithm>
#include <cmath>

#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/templates.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

ENGINE_METHODS(CrateDropperPlane, SpawnPlane)
ENGINE_FIELDS(CrateDropperPlane, planePrefab, spawnPoints, planeSpeed, dropTime, exitTime, spawnInterval, PlayerTarget,
              cratePrefab)
ENGINE_FIELDS(CrateDropperPlane::PlaneController, speed, dropTime, exitTime, cratePrefab)

void CrateDropperPlane::onStart() { startRoutine(Schedule()); }

engine::Routine CrateDropperPlane::Schedule() {
    // With a spawnInterval of 10 the planes start at 3.5, 13.5, 23.5 s and so on. A plane can last
    // up to 5 + 4 + 2 = 11 s with the default times, so two may be in the air at once.
    co_await engine::waitSeconds(spawnInterval * 0.35f);
    for (;;) {
        SpawnPlane();
        co_await engine::waitSeconds(spawnInterval);
    }
}

// Needs PlayerTarget to be set, which SpawnPlane checks before calling. Returns null only when the
// list holds no usable point.
engine::Transform* CrateDropperPlane::PickSpawnPoint() const {
    std::vector<engine::Transform*> points;
    for (const auto& point : spawnPoints)
        if (point) points.push_back(point.get());
    if (points.empty()) return nullptr;
    const engine::Vector3 player = PlayerTarget->transform().position();
    // Height is left out, so a start point high above the player does not count as far away.
    auto flat = [&](const engine::Transform* point) {
        const engine::Vector3 at = point->position();
        return std::hypot(at.x - player.x, at.z - player.z);
    };
    // The minimum is drawn anew for each plane. If it comes out as 100, points at 90, 110 and 130
    // leave the last two to choose from.
    const float minimum = engine::Random::range(80.0f, 120.0f);
    std::vector<engine::Transform*> far;
    for (engine::Transform* point : points)
        if (flat(point) >= minimum) far.push_back(point);
    std::stable_sort(far.begin(), far.end(), [&](auto* a, auto* b) { return flat(a) < flat(b); });
    // Keeps the six nearest of the points that are far enough; the sort above must come first for
    // that.
    if (far.size() > 6) far.resize(6);
    if (!far.empty()) return far[engine::Random::range(0, static_cast<int>(far.size()))];
    // With no point beyond the minimum, one of all the points is taken at whatever distance, so a
    // plane still comes.
    engine::logWarning("No valid spawn points found beyond minimum distance. Selecting a random spawn point.");
    return points[engine::Random::range(0, static_cast<int>(points.size()))];
}

void CrateDropperPlane::SpawnPlane() {
    engine::Transform* start = planePrefab && PlayerTarget ? PickSpawnPoint() : nullptr;
    if (!start) {
        engine::logError(object().path() + ": CrateDropperPlane needs a plane template, spawn points and the player; no plane");
        return;
    }
    engine::Ref<engine::SceneObject> plane = engine::create(*planePrefab, start->position(), start->rotation());
    if (!plane) return;
    auto& controller = plane->add<PlaneController>();
    plane->setActive(true);
    controller.Initialize(planeSpeed, dropTime, exitTime, cratePrefab, plane);
}

void CrateDropperPlane::PlaneController::Initialize(float planeSpeed, float dropDelay, float exitDelay,
                                                    engine::Ref<engine::SceneObject> crate,
                                                    engine::Ref<engine::SceneObject> plane) {
    speed = planeSpeed;
    dropTime = dropDelay;
    exitTime = exitDelay;
    cratePrefab = crate;
    startRoutine(DropAndLeave(plane));
}

void CrateDropperPlane::PlaneController::onFrame() {
    engine::Transform& t = transform();
    t.setPosition(t.position() + t.forward() * (speed * engine::frameTime()));
}

// The reference is passed by value, so the routine holds its own copy across the waits. Without a
// crate template the plane still leaves on time.
engine::Routine CrateDropperPlane::PlaneController::DropAndLeave(engine::Ref<engine::SceneObject> plane) {
    // The whole number drawn is -2 to 4, as the upper bound is left out; a dropTime of 5 gives 3
    // to 9 s.
    co_await engine::waitSeconds(dropTime + static_cast<float>(engine::Random::range(-2, 5)));
    if (cratePrefab) {
        // The crate starts where the plane is at this moment, upright and without a parent, so it
        // stays when the plane is destroyed.
        engine::Ref<engine::SceneObject> crate =
            engine::create(*cratePrefab, transform().position(), engine::Quaternion::identity());
        if (crate) crate->setActive(true);
    }
    co_await engine::waitSeconds(exitTime);
    if (plane) engine::destroy(*plane);
}
