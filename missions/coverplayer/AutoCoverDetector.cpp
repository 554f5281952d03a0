/*
 * Handles trigger entries, ignoring other tags; collided is set before the events are raised, so a
 * further entry during the raise is refused too.
 */
#include "missions/coverplayer/AutoCoverDetector.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"

ENGINE_FIELDS(AutoCoverDetector, collided, onPlayerDetection)

void AutoCoverDetector::onTriggerEnter(engine::Collider& other) {
    if (collided || !other.object().compareTag("Player")) return;
    collided = true;
    engine::logInfo("Player Detected");
    if (onPlayerDetection.persistentCount() + onPlayerDetection.listenerCount() > 0) onPlayerDetection.raise();
}
