/*
 * Copies `speed` into the start speed of the object's own particle system, so a later change needs
 * another `SetSpeed`.
 */
#include "missions/particleHoming.h"

#include "engine/core/methods.h"
#include "engine/core/scene_object.h"
#include "engine/render/particle_system.h"

ENGINE_METHODS(particleHoming, SetSpeed)
ENGINE_FIELDS(particleHoming, IsAi, damage, speed, maxSpeed)

void particleHoming::SetSpeed() {
    if (auto* system = object().find<engine::ParticleSystem>()) system->settings().startSpeed = engine::constant(speed);
}
