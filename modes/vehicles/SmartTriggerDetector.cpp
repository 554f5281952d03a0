/*
 * Works as a latch with two states: a matching collider that enters sets hasTriggered and raises
 * the enter event, and a matching exit clears it and raises the exit event.
 */
#include "modes/vehicles/SmartTriggerDetector.h"

#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"

ENGINE_FIELDS(SmartTriggerDetector, objectTag, onTriggerEnterEvent, onTriggerExitEvent, hasTriggered)

bool SmartTriggerDetector::Matches(const engine::Collider& other) const {
    return objectLayer.contains(other.object().layer()) && other.compareTag(objectTag);
}

void SmartTriggerDetector::onTriggerEnter(engine::Collider& other) {
    if (hasTriggered || !Matches(other)) return;
    // Changed before the event is raised, so listeners already see the new state.
    hasTriggered = true;
    onTriggerEnterEvent.raise();
    engine::logInfo("Trigger Enter " + other.object().name() + " detected");
}

void SmartTriggerDetector::onTriggerExit(engine::Collider& other) {
    if (!hasTriggered || !Matches(other)) return;
    hasTriggered = false;
    onTriggerExitEvent.raise();
    engine::logInfo("Trigger Exit " + other.object().name() + " detected");
}
