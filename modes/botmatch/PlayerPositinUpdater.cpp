/*
 * Places the player in three steps: draw a random spawn point, check that everything needed is
 * there, then choose a position and apply it together with a view yaw. Both UpdatePosition
 * overloads follow this order, so a refused placement changes neither the player nor a spawn
 * point. The draw and the position are separate: a free point is searched in list order, while the
 * drawn one serves for the facing and as the fallback. Placements influence each other through the
 * busy flag on the spawn points.
 */
#include "modes/botmatch/PlayerPositinUpdater.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "modes/botmatch/SpawnPoint.h"
#include "player/SmoothMouseLook.h"

ENGINE_FIELDS(PlayerPositinUpdater, isbattleroyal, updateDelay, updateOnStart, fpsPlayer, randomSpawnPoints,
              targetTransform, useYTransform, playeRotationControl)

void PlayerPositinUpdater::onStart() {
    if (updateOnStart) startRoutine(PlaceAtStart());
}

engine::Routine PlayerPositinUpdater::PlaceAtStart() {
    co_await engine::waitSeconds(updateDelay);
    UpdatePosition();
}

// fmod keeps the sign of its input, and just the upper side is folded: 270 becomes -90 and 540
// becomes 180, but -270 stays -270.
float PlayerPositinUpdater::WrapAngle(float angle) {
    float rest = std::fmod(angle, 360.0f);
    if (rest > 180.0f) rest -= 360.0f;
    return rest;
}

int PlayerPositinUpdater::DrawIndex() const {
    // An empty list asks for range(0, 0); UsablePoint turns whatever index comes back into null.
    return engine::Random::range(0, static_cast<int>(randomSpawnPoints.size()));
}

engine::Transform* PlayerPositinUpdater::UsablePoint(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= randomSpawnPoints.size()) return nullptr;
    engine::Transform* point = randomSpawnPoints[static_cast<size_t>(index)].get();
    return point && point->object().find<SpawnPoint>() ? point : nullptr;
}

engine::Transform* PlayerPositinUpdater::TakeFreePoint() {
    for (size_t i = 0; i < randomSpawnPoints.size(); ++i) {
        engine::Transform* point = UsablePoint(static_cast<int>(i));
        SpawnPoint* spot = point ? point->object().find<SpawnPoint>() : nullptr;
        if (!spot || spot->IsBusy) continue;
        // The ping marks the point busy, so a placement shortly afterwards takes another one.
        // Callers finish their checks before they come here, since a ping is not taken back.
        spot->PingSpawnPoint();
        return point;
    }
    return nullptr;
}

// Both references must be set; the callers' check through missing() sees to that when
// useYTransform is off.
engine::Vector3 PlayerPositinUpdater::HorizontalTarget() const {
    const engine::Vector3 to = targetTransform->position();
    return {to.x, fpsPlayer->position().y, to.z};
}

void PlayerPositinUpdater::Place(engine::Vector3 position, float rotationX) {
    fpsPlayer->setPosition(position);
    if (playeRotationControl)
        playeRotationControl->rotationX = rotationX;
    else
        engine::logError([&] { return "PlayerPositinUpdater on " + object().name() + " has no look to turn"; });
    // The body may still be kinematic, as after a death, and physics would then not move it. This
    // runs even when there is no look to turn.
    if (auto* body = fpsPlayer->object().find<engine::RigidBody>()) body->setKinematic(false);
}

namespace {

// Why a placement moves nobody, or null when it can go ahead.
const char* missing(bool player, const engine::Transform* point, bool pointNeeded, bool listEmpty, bool target,
                    bool targetNeeded) {
    // The first reason found is the one reported, so a missing player hides a missing point or
    // target.
    if (!player) return "has no player to place";
    if (pointNeeded && !point) return listEmpty ? "has no spawn points" : "drew a spawn point that is unset or not one";
    if (targetNeeded && !target) return "has no target place";
    return nullptr;
}

}  // namespace

void PlayerPositinUpdater::UpdatePosition(engine::Ref<engine::Transform> newTransform) {
    // The draw happens even when a place is given, so each call advances the random sequence.
    const int a = DrawIndex();
    engine::Transform* drawn = UsablePoint(a);
    // The drawn point gives the facing without a place, and the position when no point is free.
    const bool pointNeeded = !newTransform;
    if (const char* why = missing(static_cast<bool>(fpsPlayer), drawn, pointNeeded, randomSpawnPoints.empty(),
                                  static_cast<bool>(targetTransform),
                                  !useYTransform)) {
        engine::logError([&] { return "PlayerPositinUpdater on " + object().name() + " " + why + ": nobody moves"; });
        return;
    }
    engine::Vector3 position;
    if (!useYTransform) {
        position = HorizontalTarget();
    } else if (newTransform) {
        position = newTransform->position();
    } else if (engine::Transform* free = TakeFreePoint()) {
        engine::logInfo("Player Spawned At here");
        position = free->position();
    } else {
        // drawn cannot be null here: with no place given, the check above has already refused a
        // null point.
        position = drawn->position();
    }
    const engine::Transform& reference = newTransform ? *newTransform : *drawn;
    // The difference is not wrapped: a place at yaw 200 and a player at 30 give 170, while 10 and
    // 300 give -290.
    Place(position, reference.euler().y - fpsPlayer->euler().y);
}

void PlayerPositinUpdater::UpdatePosition() {
    const int a = DrawIndex();
    engine::logInfo([&] { return "randomPositionInx==" + std::to_string(a); });
    engine::Transform* drawn = UsablePoint(a);
    // The drawn point is required even when targetTransform gives the position, because the facing
    // is read from it.
    if (const char* why =
            missing(static_cast<bool>(fpsPlayer), drawn, true, randomSpawnPoints.empty(),
                    static_cast<bool>(targetTransform), !useYTransform)) {
        engine::logError([&] { return "PlayerPositinUpdater on " + object().name() + " " + why + ": nobody moves"; });
        return;
    }
    engine::Vector3 position;
    if (!useYTransform) {
        position = HorizontalTarget();
    } else {
        engine::Transform* free = TakeFreePoint();
        // When no point is free, the drawn one is used although it is busy, and it is not pinged
        // again.
        position = (free ? free : drawn)->position();
    }
    // The facing always comes from the drawn point.
    Place(position, WrapAngle(drawn->euler().y));
    engine::logInfo("Player position Updated");
}
